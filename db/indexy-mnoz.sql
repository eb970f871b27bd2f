-- The index on centre and item of each line table carries MNOZ as well (as db/schema.sql makes
-- them), so that the sums per item of "Kontrola" and of seznam_stav() read the index alone
-- instead of looking up every line. For a database made by an older db/schema.sql (the index
-- names are these); online (the tills go on writing), a minute or so on millions of lines.
-- May be run again.
--     mariadb prodej < db/indexy-mnoz.sql
ALTER TABLE prirad DROP INDEX IF EXISTS prirad_str_jkp, ADD INDEX prirad_str_jkp (STREDISKO, JKPOV, MNOZ),
  ALGORITHM=INPLACE, LOCK=NONE;
ALTER TABLE dlrad DROP INDEX IF EXISTS dlrad_str_jkp, ADD INDEX dlrad_str_jkp (STREDISKO, JKPOV, MNOZ),
  ALGORITHM=INPLACE, LOCK=NONE;
ALTER TABLE uctenkynakl DROP INDEX IF EXISTS uctenkynakl_str_jkp_dat,
  ADD INDEX uctenkynakl_str_jkp_dat (STREDISKO, JKPOV, DATUM, MNOZ), ALGORITHM=INPLACE, LOCK=NONE;
