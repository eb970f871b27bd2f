-- Shared database "prodej" of the shop system: the tables this program reads and writes,
-- and the stock procedure. Text columns are cp1250; permanent tables are InnoDB so that
-- the saves' transactions protect them.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE TABLE prijem (
  CISLODOKLA BIGINT NOT NULL,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  DATUM      DATE NULL,
  CIDODODAV  VARCHAR(10) NULL DEFAULT '',
  ICO        VARCHAR(10) NULL DEFAULT '',
  NAZEVPODNI VARCHAR(60) NULL DEFAULT '',
  SIDLO      VARCHAR(40) NULL DEFAULT '',
  ULICECISLO VARCHAR(40) NULL DEFAULT '',
  PSC        VARCHAR(10) NULL DEFAULT '',
  POSTA      VARCHAR(40) NULL DEFAULT '',
  VNITRO     INT NOT NULL DEFAULT 0,
  MESIC      INT NULL,
  ROK        INT NULL,
  DATUMZAUCT DATETIME NULL,
  PRIMARY KEY (CISLODOKLA),
  KEY prijem_str_cis (STREDISKO, CISLODOKLA),
  KEY prijem_datum (DATUM)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE prirad (
  id         INT NOT NULL AUTO_INCREMENT,
  CISLODOKLA BIGINT NOT NULL DEFAULT 0,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV      VARCHAR(20) NOT NULL DEFAULT '',
  NAZEV      VARCHAR(40) NOT NULL DEFAULT '',
  MJ         CHAR(3) NOT NULL DEFAULT '',
  MNOZ       DOUBLE NOT NULL DEFAULT 0,
  NC         DOUBLE NOT NULL DEFAULT 0,
  CENAR      DOUBLE NOT NULL DEFAULT 0,
  POLOZKA    VARCHAR(20) NOT NULL DEFAULT '',
  ZUSTATEK   DOUBLE NOT NULL DEFAULT 0,
  EAN        VARCHAR(20) NOT NULL DEFAULT '',
  DPH        SMALLINT NOT NULL DEFAULT 0,
  KDY        DATETIME NULL,
  PRIMARY KEY (id),
  KEY prirad_cis (CISLODOKLA),
  KEY prirad_str_jkp (STREDISKO, JKPOV, MNOZ),
  KEY prirad_polozka (POLOZKA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE seznam (
  id        INT NOT NULL AUTO_INCREMENT,
  STREDISKO VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV     VARCHAR(20) NOT NULL DEFAULT '',
  NAZEV     VARCHAR(40) NOT NULL DEFAULT '',
  MJ        CHAR(3) NOT NULL DEFAULT '',
  EAN       VARCHAR(20) NOT NULL DEFAULT '',
  POVAHA    CHAR(1) NOT NULL DEFAULT 'K',
  PC        DOUBLE NOT NULL DEFAULT 0,
  DPH       SMALLINT NOT NULL DEFAULT 21,
  PCSD      DOUBLE NOT NULL DEFAULT 0,
  MNOZ      DOUBLE NOT NULL DEFAULT 1,
  AKTIVNI   CHAR(1) NOT NULL DEFAULT 'A',
  SKUPINA   VARCHAR(10) NOT NULL DEFAULT '',
  ZKRATKA   VARCHAR(20) NOT NULL DEFAULT '',
  POPIS     VARCHAR(50) NOT NULL DEFAULT '',
  POPIS2    VARCHAR(50) NOT NULL DEFAULT '',
  FOFRCISLO INT NOT NULL DEFAULT 0,
  KATALOG   VARCHAR(30) NOT NULL DEFAULT '',
  UCET1     VARCHAR(40) NOT NULL DEFAULT '',
  UCET4     VARCHAR(20) NOT NULL DEFAULT '',
  SLEVAPROC DOUBLE NOT NULL DEFAULT 0,
  SLEVAKC   DOUBLE NOT NULL DEFAULT 0,
  STAV      DOUBLE NOT NULL DEFAULT 0,
  ZUSTATEK  DOUBLE NOT NULL DEFAULT 0,
  NC        DOUBLE NOT NULL DEFAULT 0,
  PNC       DOUBLE NOT NULL DEFAULT 0,
  nczust    DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY seznam_str_jkp (STREDISKO, JKPOV),
  KEY seznam_str_ean (STREDISKO, EAN),
  KEY seznam_str_fofr (STREDISKO, FOFRCISLO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE seznamean (
  id        INT NOT NULL AUTO_INCREMENT,
  STREDISKO VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV     VARCHAR(20) NOT NULL DEFAULT '',
  EAN       VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY seznamean_str_ean (STREDISKO, EAN),
  KEY seznamean_str_jkp (STREDISKO, JKPOV)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE strediska (
  id        INT NOT NULL AUTO_INCREMENT,
  STREDISKO VARCHAR(10) NOT NULL DEFAULT '',
  ICO       VARCHAR(10) NOT NULL DEFAULT '',
  FIRMA     VARCHAR(60) NOT NULL DEFAULT '',
  ADR2      VARCHAR(60) NOT NULL DEFAULT '',
  ADR3      VARCHAR(60) NOT NULL DEFAULT '',
  ADR4      VARCHAR(60) NOT NULL DEFAULT '',
  RU1       VARCHAR(40) NOT NULL DEFAULT '',
  RU2       VARCHAR(40) NOT NULL DEFAULT '',
  RU3       VARCHAR(40) NOT NULL DEFAULT '',
  RU4       VARCHAR(40) NOT NULL DEFAULT '',
  RU5       VARCHAR(40) NOT NULL DEFAULT '',
  RU6       VARCHAR(40) NOT NULL DEFAULT '',
  DIC       VARCHAR(14) NOT NULL DEFAULT '',
  BANKA     VARCHAR(40) NOT NULL DEFAULT '',
  UCET      VARCHAR(30) NOT NULL DEFAULT '',
  OBRE      VARCHAR(80) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY strediska_str (STREDISKO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE adresar (
  id         INT NOT NULL AUTO_INCREMENT,
  ICO        VARCHAR(10) NOT NULL DEFAULT '',
  NAZEVPODNI VARCHAR(60) NOT NULL DEFAULT '',
  SIDLO      VARCHAR(40) NOT NULL DEFAULT '',
  ULICECISLO VARCHAR(40) NOT NULL DEFAULT '',
  PSC        VARCHAR(10) NOT NULL DEFAULT '',
  POSTA      VARCHAR(40) NOT NULL DEFAULT '',
  TELEFON    VARCHAR(30) NOT NULL DEFAULT '',
  KOD_PLATCE VARCHAR(14) NOT NULL DEFAULT '',
  EMAILOBJ   VARCHAR(60) NOT NULL DEFAULT '',
  SLEVA      DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY adresar_ico (ICO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE zakarty (
  id         INT NOT NULL AUTO_INCREMENT,
  CISLOKARTY VARCHAR(8) NOT NULL DEFAULT '',
  ICO        VARCHAR(10) NOT NULL DEFAULT '',
  NAZEVPODNI VARCHAR(60) NOT NULL DEFAULT '',
  SLEVA      DOUBLE NOT NULL DEFAULT 0,
  DATUMZAL   DATETIME NULL,
  PLATI      CHAR(1) NOT NULL DEFAULT 'A',
  SUMAKC     DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY zakarty_karta (CISLOKARTY)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE sklinv (
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV      VARCHAR(20) NOT NULL DEFAULT '',
  SKUPINA    VARCHAR(10) NOT NULL DEFAULT '',
  DATUMCAS   DATETIME NULL,
  STAVINV    DOUBLE NOT NULL DEFAULT 0,
  MJ         CHAR(3) NOT NULL DEFAULT '',
  NAZEV      VARCHAR(40) NOT NULL DEFAULT '',
  POVAHA     CHAR(1) NOT NULL DEFAULT '',
  zustatekpc DOUBLE NOT NULL DEFAULT 0,
  prodej     DOUBLE NOT NULL DEFAULT 0,
  rozdil     DOUBLE NOT NULL DEFAULT 0,
  DATUM      DATE NULL,
  CAS        VARCHAR(5) NOT NULL DEFAULT '',
  KEY sklinv_str (STREDISKO, JKPOV)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE sklinvarch LIKE sklinv;
ALTER TABLE sklinvarch RENAME INDEX sklinv_str TO sklinvarch_str, ADD KEY sklinvarch_datum (STREDISKO, DATUM);

CREATE TABLE prodej (
  uzavreneuo VARCHAR(6) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE uctenky (
  id         INT NOT NULL AUTO_INCREMENT,
  cisuctenky BIGINT NOT NULL DEFAULT 0,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  DATUM      DATETIME NULL,
  JKPOV      VARCHAR(20) NOT NULL DEFAULT '',
  NAZEV      VARCHAR(40) NOT NULL DEFAULT '',
  MNOZ       DOUBLE NOT NULL DEFAULT 0,
  NC         DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY uctenky_str_jkp_dat (STREDISKO, JKPOV, DATUM),
  KEY uctenky_cis (cisuctenky)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE uctenkynakl (
  id         INT NOT NULL AUTO_INCREMENT,
  CISLODOKLA BIGINT NOT NULL DEFAULT 0,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  DATUM      DATETIME NULL,
  JKPOV      VARCHAR(20) NOT NULL DEFAULT '',
  NAZEV      VARCHAR(40) NOT NULL DEFAULT '',
  MJ         CHAR(3) NOT NULL DEFAULT '',
  MNOZ       DOUBLE NOT NULL DEFAULT 0,
  NC         DOUBLE NOT NULL DEFAULT 0,
  CENAR      DOUBLE NOT NULL DEFAULT 0,
  VOCASEK    DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY uctenkynakl_str_jkp_dat (STREDISKO, JKPOV, DATUM, MNOZ),
  KEY uctenkynakl_dat (DATUM)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE dl (
  CISLODOKLA BIGINT NOT NULL,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  DATUM      DATE NULL,
  NAZEVPODNI VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (CISLODOKLA),
  KEY dl_str_dat (STREDISKO, DATUM)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE dlrad (
  id         INT NOT NULL AUTO_INCREMENT,
  CISLODOKLA BIGINT NOT NULL DEFAULT 0,
  STREDISKO  VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV      VARCHAR(20) NOT NULL DEFAULT '',
  NAZEV      VARCHAR(40) NOT NULL DEFAULT '',
  MJ         CHAR(3) NOT NULL DEFAULT '',
  MNOZ       DOUBLE NOT NULL DEFAULT 0,
  NC         DOUBLE NOT NULL DEFAULT 0,
  CENAR      DOUBLE NOT NULL DEFAULT 0,
  VOCASEK    DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY dlrad_cis (CISLODOKLA),
  KEY dlrad_str_jkp (STREDISKO, JKPOV, MNOZ)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- The item chosen by an operator for a supplier's item code on an e-invoice (ISDOC), so that the
-- supplier's next invoice matches it by itself. KOD is the supplier's own code, else "EAN:" and
-- the line's EAN, else "TEXT:" and its description. Only this program reads it.
CREATE TABLE isdocmap (
  id        INT NOT NULL AUTO_INCREMENT,
  ICO       VARCHAR(10) NOT NULL DEFAULT '',
  KOD       VARCHAR(100) NOT NULL DEFAULT '',
  STREDISKO VARCHAR(10) NOT NULL DEFAULT '',
  JKPOV     VARCHAR(20) NOT NULL DEFAULT '',
  KDY       DATETIME NULL,
  PRIMARY KEY (id),
  UNIQUE KEY isdocmap_kod (ICO, STREDISKO, KOD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The stock procedure seznam_stav() with its change log and totals: below, the text of
-- db/stav.sql (which installs them into an existing database) as it stands.
-- BEGIN db/stav.sql
-- Stock totals kept as the lines change, so that seznam_stav() costs what changed since its
-- last call instead of every line ever written. Installs into a chain's existing database
-- "prodej" and may be run again (it replaces what it finds):
--     mariadb --default-character-set=utf8mb4 prodej < db/stav.sql
-- Removal: db/stav-odebrat.sql (the procedure then recomputes everything, as before).
--
-- What it adds:
--   stav_zmeny    the change log: each insert, update or delete of a receipt line (prirad), a
--                 delivery-note line (dlrad) or a till cost line (uctenkynakl) appends one row with
--                 its difference (centre, item, quantity received, delivered, sold, quantity left
--                 on the cards, its purchase value). Rows are only ever appended by the writers,
--                 so two tills never wait for one row, and on a cluster they meet no conflict.
--   stav_polozky  the totals per centre and item, as of the last seznam_stav() call.
--   stav_stav     one row: whether the totals are built (0: the next call builds them).
--   the triggers  stav_<table>_ins/_upd/_del on prirad, dlrad, uctenkynakl, and
--                 stav_seznam_ins/_upd on seznam (a new catalogue row gets its figures at the
--                 next call).
--   seznam_stav() the procedure: folds the log into the totals and updates only the catalogue
--                 rows the changes touched; the first call (or one after the totals were
--                 invalidated) computes everything from the lines. Without the triggers it
--                 recomputes everything, as before, and keeps no totals.
--
-- The figures are exact sums: every line's quantity is taken to 6 decimals and its value
-- ROUND(ZUSTATEK * NC, 2) to 2, and these are added as decimals, so the totals do not depend on
-- the order in which lines were added or changed: the kept totals and a recompute from the
-- lines agree to the last digit.
--
-- A bulk load that should not fill the log (a data migration, the demo data) sets
-- @seznam_stav_hromadne = 1 in its session: its writes then only mark the totals as not built,
-- and the next seznam_stav() recomputes everything. TRUNCATE of a line table fires no trigger:
-- after one, call seznam_stav_znovu().

SET NAMES utf8mb4;

CREATE TABLE IF NOT EXISTS stav_zmeny (
  id        BIGINT NOT NULL AUTO_INCREMENT,
  STREDISKO VARCHAR(40) NULL,
  JKPOV     VARCHAR(60) NULL,
  ZDROJ     CHAR(1) NOT NULL DEFAULT '',
  PRIJATO   DECIMAL(24,6) NOT NULL DEFAULT 0,
  DODANO    DECIMAL(24,6) NOT NULL DEFAULT 0,
  PRODANO   DECIMAL(24,6) NOT NULL DEFAULT 0,
  ZUSTATEK  DECIMAL(24,6) NOT NULL DEFAULT 0,
  HODNOTA   DECIMAL(22,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE IF NOT EXISTS stav_polozky (
  STREDISKO VARCHAR(40) NOT NULL,
  JKPOV     VARCHAR(60) NOT NULL,
  PRIJATO   DECIMAL(24,6) NOT NULL DEFAULT 0,
  DODANO    DECIMAL(24,6) NOT NULL DEFAULT 0,
  PRODANO   DECIMAL(24,6) NOT NULL DEFAULT 0,
  ZUSTATEK  DECIMAL(24,6) NOT NULL DEFAULT 0,
  HODNOTA   DECIMAL(22,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (STREDISKO, JKPOV)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE IF NOT EXISTS stav_stav (
  id        TINYINT NOT NULL,
  sestaveno TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
-- (re)installing: whatever happened without the triggers, the next call starts from the lines
INSERT INTO stav_stav (id, sestaveno) VALUES (1, 0) ON DUPLICATE KEY UPDATE sestaveno = 0;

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
DROP PROCEDURE IF EXISTS seznam_stav;
DROP PROCEDURE IF EXISTS seznam_stav_spocti;
DROP PROCEDURE IF EXISTS seznam_stav_znovu;
DROP PROCEDURE IF EXISTS seznam_stav_slij;
DROP PROCEDURE IF EXISTS seznam_stav_sestav;

DELIMITER //

-- receipt lines: received quantity, quantity left on the card and its value
CREATE TRIGGER stav_prirad_ins AFTER INSERT ON prirad FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
    VALUES ('P', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0),
            COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_prirad_del AFTER DELETE ON prirad FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
    VALUES ('P', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_prirad_upd AFTER UPDATE ON prirad FOR EACH ROW
BEGIN
  DECLARE p, z DECIMAL(24,6);
  DECLARE h DECIMAL(22,2);
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV) THEN
    -- the line moved to another item: out of the old one, into the new one
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
    VALUES ('P', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0)),
           ('P', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0),
            COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0));
  ELSE
    SET p = COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0);
    SET z = COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0);
    SET h = COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0)
          - COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0);
    IF p <> 0 OR z <> 0 OR h <> 0 THEN
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
      VALUES ('P', NEW.STREDISKO, NEW.JKPOV, p, z, h);
    END IF;
  END IF;
END //

-- delivery-note lines: delivered quantity
CREATE TRIGGER stav_dlrad_ins AFTER INSERT ON dlrad FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO)
    VALUES ('D', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_dlrad_del AFTER DELETE ON dlrad FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO)
    VALUES ('D', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_dlrad_upd AFTER UPDATE ON dlrad FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO)
    VALUES ('D', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0)),
           ('D', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0));
  ELSEIF NOT (CAST(NEW.MNOZ AS DECIMAL(24,6)) <=> CAST(OLD.MNOZ AS DECIMAL(24,6))) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO)
    VALUES ('D', NEW.STREDISKO, NEW.JKPOV,
            COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0));
  END IF;
END //

-- till cost lines: sold quantity
CREATE TRIGGER stav_uctenkynakl_ins AFTER INSERT ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO)
    VALUES ('U', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_uctenkynakl_del AFTER DELETE ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO)
    VALUES ('U', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0));
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_uctenkynakl_upd AFTER UPDATE ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO)
    VALUES ('U', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0)),
           ('U', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0));
  ELSEIF NOT (CAST(NEW.MNOZ AS DECIMAL(24,6)) <=> CAST(OLD.MNOZ AS DECIMAL(24,6))) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO)
    VALUES ('U', NEW.STREDISKO, NEW.JKPOV,
            COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0));
  END IF;
END //

-- a new catalogue row (or one given another code) takes its figures at the next call: an empty
-- change marks its item as touched
CREATE TRIGGER stav_seznam_ins AFTER INSERT ON seznam FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV) VALUES ('S', NEW.STREDISKO, NEW.JKPOV);
  ELSE
    UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
  END IF;
END //

CREATE TRIGGER stav_seznam_upd AFTER UPDATE ON seznam FOR EACH ROW
BEGIN
  IF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV) THEN
    IF @seznam_stav_hromadne IS NULL THEN
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV) VALUES ('S', NEW.STREDISKO, NEW.JKPOV);
    ELSE
      UPDATE stav_stav SET sestaveno = 0 WHERE id = 1 AND sestaveno <> 0;
    END IF;
  END IF;
END //

-- The totals per centre and item computed from the lines themselves, into the temporary
-- table stav_plne; every line counted as the triggers count it. With `log` set, also the ids
-- of the log rows that the sums already hold, into stav_videne: each source is read in one
-- statement together with its log rows, so both come from one moment (read committed: no
-- line is locked, the tills go on writing). The receipt lines are grouped on expressions, so
-- that they are read in one scan rather than in the order of the index on centre and item,
-- which reads every line by a lookup; the delivery-note and till lines are summed from that
-- index alone where it carries MNOZ (db/schema.sql, db/indexy-mnoz.sql).
CREATE PROCEDURE seznam_stav_spocti(IN log TINYINT)
BEGIN
  DROP TEMPORARY TABLE IF EXISTS stav_cteni, stav_plne, stav_videne;
  CREATE TEMPORARY TABLE stav_cteni (
    id        BIGINT NULL,
    STREDISKO VARCHAR(40) NULL,
    JKPOV     VARCHAR(60) NULL,
    PRIJATO   DECIMAL(24,6) NOT NULL DEFAULT 0,
    DODANO    DECIMAL(24,6) NOT NULL DEFAULT 0,
    PRODANO   DECIMAL(24,6) NOT NULL DEFAULT 0,
    ZUSTATEK  DECIMAL(24,6) NOT NULL DEFAULT 0,
    HODNOTA   DECIMAL(22,2) NOT NULL DEFAULT 0
  ) ENGINE=MEMORY DEFAULT CHARSET=cp1250;
  IF log THEN
    INSERT INTO stav_cteni (id, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
      SELECT NULL, STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0)),
             SUM(COALESCE(CAST(ZUSTATEK AS DECIMAL(24,6)), 0)),
             SUM(COALESCE(CAST(ROUND(ZUSTATEK * NC, 2) AS DECIMAL(22,2)), 0))
        FROM prirad WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY CONCAT(STREDISKO), CONCAT(JKPOV)
      UNION ALL
      SELECT id, NULL, NULL, 0, 0, 0 FROM stav_zmeny WHERE ZDROJ <> 'D' AND ZDROJ <> 'U';
    INSERT INTO stav_cteni (id, STREDISKO, JKPOV, DODANO)
      SELECT NULL, STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0))
        FROM dlrad WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY STREDISKO, JKPOV
      UNION ALL
      SELECT id, NULL, NULL, 0 FROM stav_zmeny WHERE ZDROJ = 'D';
    INSERT INTO stav_cteni (id, STREDISKO, JKPOV, PRODANO)
      SELECT NULL, STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0))
        FROM uctenkynakl WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY STREDISKO, JKPOV
      UNION ALL
      SELECT id, NULL, NULL, 0 FROM stav_zmeny WHERE ZDROJ = 'U';
  ELSE
    INSERT INTO stav_cteni (STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
      SELECT STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0)),
             SUM(COALESCE(CAST(ZUSTATEK AS DECIMAL(24,6)), 0)),
             SUM(COALESCE(CAST(ROUND(ZUSTATEK * NC, 2) AS DECIMAL(22,2)), 0))
        FROM prirad WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY CONCAT(STREDISKO), CONCAT(JKPOV);
    INSERT INTO stav_cteni (STREDISKO, JKPOV, DODANO)
      SELECT STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0))
        FROM dlrad WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY STREDISKO, JKPOV;
    INSERT INTO stav_cteni (STREDISKO, JKPOV, PRODANO)
      SELECT STREDISKO, JKPOV, SUM(COALESCE(CAST(MNOZ AS DECIMAL(24,6)), 0))
        FROM uctenkynakl WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY STREDISKO, JKPOV;
  END IF;
  CREATE TEMPORARY TABLE stav_plne (PRIMARY KEY (STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT STREDISKO, JKPOV, SUM(PRIJATO) AS PRIJATO, SUM(DODANO) AS DODANO, SUM(PRODANO) AS PRODANO,
           SUM(ZUSTATEK) AS ZUSTATEK, SUM(HODNOTA) AS HODNOTA
      FROM stav_cteni WHERE id IS NULL GROUP BY STREDISKO, JKPOV;
  IF log THEN
    CREATE TEMPORARY TABLE stav_videne (PRIMARY KEY (id)) ENGINE=MEMORY
      SELECT id FROM stav_cteni WHERE id IS NOT NULL;
  END IF;
  DROP TEMPORARY TABLE stav_cteni;
END //

-- After a change the triggers did not see (TRUNCATE of a line table, a restore): the next
-- seznam_stav() computes everything from the lines.
CREATE PROCEDURE seznam_stav_znovu()
BEGIN
  UPDATE stav_stav SET sestaveno = 0 WHERE id = 1;
END //

-- Folds the log into the totals and updates the catalogue rows of the items it touched. The
-- caller holds the lock of stav_stav in a read-committed transaction and commits.
CREATE PROCEDURE seznam_stav_slij()
proc: BEGIN
  DECLARE zmen INT DEFAULT 0;
  DROP TEMPORARY TABLE IF EXISTS stav_nove, stav_dotcene;
  CREATE TEMPORARY TABLE stav_nove (PRIMARY KEY (id)) ENGINE=MEMORY
    SELECT id, STREDISKO, JKPOV, PRIJATO, DODANO, PRODANO, ZUSTATEK, HODNOTA FROM stav_zmeny;
  SELECT COUNT(*) INTO zmen FROM stav_nove;
  IF zmen = 0 THEN
    DROP TEMPORARY TABLE stav_nove;
    LEAVE proc;
  END IF;
  INSERT INTO stav_polozky (STREDISKO, JKPOV, PRIJATO, DODANO, PRODANO, ZUSTATEK, HODNOTA)
    SELECT STREDISKO, JKPOV, SUM(PRIJATO), SUM(DODANO), SUM(PRODANO), SUM(ZUSTATEK), SUM(HODNOTA)
      FROM stav_nove WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
     GROUP BY STREDISKO, JKPOV
  ON DUPLICATE KEY UPDATE PRIJATO = PRIJATO + VALUES(PRIJATO), DODANO = DODANO + VALUES(DODANO),
                          PRODANO = PRODANO + VALUES(PRODANO), ZUSTATEK = ZUSTATEK + VALUES(ZUSTATEK),
                          HODNOTA = HODNOTA + VALUES(HODNOTA);
  CREATE TEMPORARY TABLE stav_dotcene (PRIMARY KEY (STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT STREDISKO, JKPOV FROM stav_nove WHERE STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
     GROUP BY STREDISKO, JKPOV;
  UPDATE stav_dotcene d STRAIGHT_JOIN seznam s ON s.STREDISKO = d.STREDISKO AND s.JKPOV = d.JKPOV
    LEFT JOIN stav_polozky p ON p.STREDISKO = d.STREDISKO AND p.JKPOV = d.JKPOV
     SET s.ZUSTATEK = COALESCE(p.ZUSTATEK, 0),
         s.nczust   = COALESCE(p.HODNOTA, 0),
         s.STAV     = COALESCE(p.PRIJATO - p.DODANO - p.PRODANO, 0);
  -- exactly the rows read: what was appended meanwhile waits for the next call
  DELETE z FROM stav_nove n STRAIGHT_JOIN stav_zmeny z ON z.id = n.id;
  DROP TEMPORARY TABLE stav_nove, stav_dotcene;
END //

-- Builds the totals from the lines; the log rows the sums already hold are dropped, the later
-- ones are folded by the next call. The caller holds the lock as for seznam_stav_slij().
CREATE PROCEDURE seznam_stav_sestav()
BEGIN
  CALL seznam_stav_spocti(1);
  DELETE FROM stav_polozky;
  INSERT INTO stav_polozky (STREDISKO, JKPOV, PRIJATO, DODANO, PRODANO, ZUSTATEK, HODNOTA)
    SELECT STREDISKO, JKPOV, PRIJATO, DODANO, PRODANO, ZUSTATEK, HODNOTA FROM stav_plne;
  UPDATE seznam s LEFT JOIN stav_plne p ON p.STREDISKO = s.STREDISKO AND p.JKPOV = s.JKPOV
     SET s.ZUSTATEK = COALESCE(p.ZUSTATEK, 0),
         s.nczust   = COALESCE(p.HODNOTA, 0),
         s.STAV     = COALESCE(p.PRIJATO - p.DODANO - p.PRODANO, 0);
  DELETE z FROM stav_videne v STRAIGHT_JOIN stav_zmeny z ON z.id = v.id;
  UPDATE stav_stav SET sestaveno = 1 WHERE id = 1;
  DROP TEMPORARY TABLE stav_videne, stav_plne;
END //

-- Brings the stock columns of every catalogue row up to date:
--   ZUSTATEK = quantity left on the item's stock cards,
--   nczust   = purchase value of it (each card rounded to 2 decimals),
--   STAV     = received - delivered - sold.
CREATE PROCEDURE seznam_stav()
BEGIN
  DECLARE spoustece INT DEFAULT 0;
  DECLARE sestaveno INT DEFAULT NULL;
  -- the totals of a hundred thousand items in memory, not on disk; the caller's session keeps
  -- its own limits
  DECLARE heap BIGINT DEFAULT @@SESSION.max_heap_table_size;
  DECLARE tmp BIGINT DEFAULT @@SESSION.tmp_table_size;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    SET SESSION max_heap_table_size = heap, tmp_table_size = tmp;
    RESIGNAL;
  END;
  SET SESSION max_heap_table_size = GREATEST(heap, 1073741824), tmp_table_size = GREATEST(tmp, 268435456);

  SELECT COUNT(*) INTO spoustece FROM information_schema.TRIGGERS
   WHERE TRIGGER_SCHEMA = DATABASE()
     AND TRIGGER_NAME IN ('stav_prirad_ins', 'stav_prirad_upd', 'stav_prirad_del', 'stav_dlrad_ins',
                          'stav_dlrad_upd', 'stav_dlrad_del', 'stav_uctenkynakl_ins', 'stav_uctenkynakl_upd',
                          'stav_uctenkynakl_del', 'stav_seznam_ins', 'stav_seznam_upd');
  -- Read committed: the lines and the log are read without locks, so the tills' writes never
  -- wait for the procedure.
  COMMIT;
  SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
  START TRANSACTION;
  IF spoustece < 11 THEN
    -- no change log: everything from the lines, no totals kept
    CALL seznam_stav_spocti(0);
    UPDATE seznam s LEFT JOIN stav_plne p ON p.STREDISKO = s.STREDISKO AND p.JKPOV = s.JKPOV
       SET s.ZUSTATEK = COALESCE(p.ZUSTATEK, 0),
           s.nczust   = COALESCE(p.HODNOTA, 0),
           s.STAV     = COALESCE(p.PRIJATO - p.DODANO - p.PRODANO, 0);
    DROP TEMPORARY TABLE stav_plne;
  ELSE
    -- one caller at a time: the row lock of stav_stav, which the writers never touch
    SELECT s.sestaveno INTO sestaveno FROM stav_stav s WHERE s.id = 1 FOR UPDATE;
    IF sestaveno IS NULL THEN
      INSERT IGNORE INTO stav_stav (id, sestaveno) VALUES (1, 0);
      SELECT s.sestaveno INTO sestaveno FROM stav_stav s WHERE s.id = 1 FOR UPDATE;
    END IF;
    IF sestaveno = 1 THEN
      CALL seznam_stav_slij();
    ELSE
      CALL seznam_stav_sestav();
    END IF;
  END IF;
  COMMIT;
  SET SESSION max_heap_table_size = heap, tmp_table_size = tmp;
END //

DELIMITER ;
-- END db/stav.sql
