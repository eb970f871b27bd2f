-- Removes what db/stav.sql installed except the procedure seznam_stav() (with seznam_stav_mesice()
-- and the two it calls), which then finds no triggers and recomputes every catalogue row from
-- all lines at each call, as it did before (the stock report then sums its opening balances
-- from the lines, without month totals).
-- May be run again. Install again with db/stav.sql.
--     mariadb --default-character-set=utf8mb4 prodej < db/stav-odebrat.sql
DROP TRIGGER IF EXISTS stav_prirad_ins;
DROP TRIGGER IF EXISTS stav_prirad_upd;
DROP TRIGGER IF EXISTS stav_prirad_del;
DROP TRIGGER IF EXISTS stav_dlrad_ins;
DROP TRIGGER IF EXISTS stav_dlrad_upd;
DROP TRIGGER IF EXISTS stav_dlrad_del;
DROP TRIGGER IF EXISTS stav_uctenkynakl_ins;
DROP TRIGGER IF EXISTS stav_uctenkynakl_upd;
DROP TRIGGER IF EXISTS stav_uctenkynakl_del;
DROP TRIGGER IF EXISTS stav_seznam_ins;
DROP TRIGGER IF EXISTS stav_seznam_upd;
DROP TRIGGER IF EXISTS stav_prijem_ins;
DROP TRIGGER IF EXISTS stav_prijem_upd;
DROP TRIGGER IF EXISTS stav_prijem_del;
DROP TRIGGER IF EXISTS stav_dl_ins;
DROP TRIGGER IF EXISTS stav_dl_upd;
DROP TRIGGER IF EXISTS stav_dl_del;
DROP PROCEDURE IF EXISTS stav_doklad;
DROP PROCEDURE IF EXISTS stav_mesice_prepocti;
DROP PROCEDURE IF EXISTS stav_celkem_prvni;
DROP PROCEDURE IF EXISTS stav_mesice_slij;
DROP PROCEDURE IF EXISTS stav_mesice_sestav;
DROP PROCEDURE IF EXISTS seznam_stav_slij;
DROP PROCEDURE IF EXISTS seznam_stav_sestav;
DROP PROCEDURE IF EXISTS seznam_stav_znovu;
DROP TABLE IF EXISTS stav_zmeny, stav_polozky, stav_mesice, stav_celkem, stav_stav,
                     stav_mesice_cekajici;
