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
--   stav_mesice   the month totals of the stock report: per source (P receipts, D delivery
--                 notes, U till lines), the document's centre, the month of its date, the item
--                 and the line's own centre: the number of lines, their quantity, value and
--                 additional amount, each line taken to the report's decimals (4, 2, 2) before
--                 it is added, and the order key of the month's first line (date, document
--                 number, line id; till lines: time and id), by which the report finds the
--                 line whose name, unit and price its loose grouping takes.
--   stav_celkem   the sums of every month of stav_mesice per source, the document's centre and
--                 the item, with the order key of the item's first line ever and what the report
--                 takes from that line (document, centre and item as written, date, name, unit,
--                 price; PRVNI = 1 once they are filled in): a report of a recent range takes its opening balance as these
--                 less what came after, without reading the old lines.
--   stav_mesice_cekajici  the month totals the folded log touched, waiting to be computed
--                 again by the next seznam_stav_mesice() (the picker's seznam_stav() leaves the
--                 months to the reports).
--   stav_stav     one row: whether the totals are built (0: the next call builds them), and
--                 whether the month totals are (0: the next seznam_stav_mesice() builds them).
--   the triggers  stav_<table>_ins/_upd/_del on prirad, dlrad, uctenkynakl, prijem and dl (a
--                 receipt or delivery note given another date or centre moves its lines to
--                 another month), and stav_seznam_ins/_upd on seznam (a new catalogue row gets
--                 its figures at the next call).
--   seznam_stav() the procedure: folds the log into the totals and updates only the catalogue
--                 rows the changes touched, and notes the month totals the changes touched; the
--                 first call (or one after the totals were invalidated) computes everything from
--                 the lines. Without the triggers it recomputes everything, as before, and keeps
--                 no totals.
--   seznam_stav_mesice()  what the stock reports call: seznam_stav(), then the noted month
--                 totals computed again from that month's lines of the item (the first call
--                 builds them all from the lines).
--
-- The figures are exact sums: every line's quantity is taken to 6 decimals and its value
-- ROUND(ZUSTATEK * NC, 2) to 2, and these are added as decimals, so the totals do not depend on
-- the order in which lines were added or changed: the kept totals and a recompute from the
-- lines agree to the last digit.
--
-- A bulk load that should not fill the log (a data migration, the demo data) sets
-- @seznam_stav_hromadne = 1 in its session: its writes then only mark the totals as not built,
-- and the next seznam_stav() recomputes everything (and the next seznam_stav_mesice() the month
-- totals: a bulk load ends best with that call, so that no report pays for it). TRUNCATE of a
-- line table fires no trigger: after one, call seznam_stav_znovu().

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
  HSTREDISKO VARCHAR(40) NULL,
  MESIC     DATE NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
-- a log made by an earlier version of this script: the document's centre and month of each row
ALTER TABLE stav_zmeny ADD COLUMN IF NOT EXISTS HSTREDISKO VARCHAR(40) NULL,
                       ADD COLUMN IF NOT EXISTS MESIC DATE NULL;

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

CREATE TABLE IF NOT EXISTS stav_mesice (
  ZDROJ      CHAR(1) NOT NULL,
  STREDISKO  VARCHAR(10) NOT NULL,
  MESIC      DATE NOT NULL,
  JKPOV      VARCHAR(20) NOT NULL,
  RSTREDISKO VARCHAR(10) NOT NULL,
  RADKU      INT NOT NULL DEFAULT 0,
  MNOZ       DECIMAL(24,4) NOT NULL DEFAULT 0,
  CENAR      DECIMAL(24,2) NOT NULL DEFAULT 0,
  VOCASEK    DECIMAL(24,2) NOT NULL DEFAULT 0,
  PORADI     DECIMAL(40,0) NOT NULL DEFAULT 0,
  PRIMARY KEY (ZDROJ, STREDISKO, JKPOV, MESIC, RSTREDISKO),
  KEY stav_mesice_mesic (ZDROJ, STREDISKO, MESIC, JKPOV, MNOZ, CENAR, VOCASEK, PORADI)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
-- the month index of an earlier version of this script lacks the order of the first line, which
-- the reports read with a range's whole months: made again (once; the writers are not stopped)
SET @stav_sql = IF((SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                      AND TABLE_NAME = 'stav_mesice' AND INDEX_NAME = 'stav_mesice_mesic'
                      AND COLUMN_NAME = 'PORADI') = 0,
  'ALTER TABLE stav_mesice DROP INDEX IF EXISTS stav_mesice_mesic, ADD KEY stav_mesice_mesic (ZDROJ, STREDISKO, MESIC, JKPOV, MNOZ, CENAR, VOCASEK, PORADI), ALGORITHM=INPLACE, LOCK=NONE',
  'DO 0');
PREPARE stav_stmt FROM @stav_sql;
EXECUTE stav_stmt;
DEALLOCATE PREPARE stav_stmt;
SET @stav_sql = NULL;

CREATE TABLE IF NOT EXISTS stav_celkem (
  ZDROJ      CHAR(1) NOT NULL,
  STREDISKO  VARCHAR(10) NOT NULL,
  JKPOV      VARCHAR(20) NOT NULL,
  MNOZ       DECIMAL(24,4) NOT NULL DEFAULT 0,
  CENAR      DECIMAL(24,2) NOT NULL DEFAULT 0,
  VOCASEK    DECIMAL(24,2) NOT NULL DEFAULT 0,
  PORADI     DECIMAL(40,0) NOT NULL DEFAULT 0,
  CISLODOKLA BIGINT NULL,
  PSTREDISKO VARCHAR(10) NULL,
  PJKPOV     VARCHAR(20) NULL,
  DATUM      DATE NULL,
  NAZEV      VARCHAR(40) NULL,
  MJ         CHAR(3) NULL,
  NC         DOUBLE NULL,
  PRVNI      TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (ZDROJ, STREDISKO, JKPOV)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
-- totals made by an earlier version of this script: the first line's columns
ALTER TABLE stav_celkem ADD COLUMN IF NOT EXISTS CISLODOKLA BIGINT NULL,
                        ADD COLUMN IF NOT EXISTS PSTREDISKO VARCHAR(10) NULL,
                        ADD COLUMN IF NOT EXISTS PJKPOV VARCHAR(20) NULL,
                        ADD COLUMN IF NOT EXISTS DATUM DATE NULL,
                        ADD COLUMN IF NOT EXISTS NAZEV VARCHAR(40) NULL,
                        ADD COLUMN IF NOT EXISTS MJ CHAR(3) NULL,
                        ADD COLUMN IF NOT EXISTS NC DOUBLE NULL,
                        ADD COLUMN IF NOT EXISTS PRVNI TINYINT NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS stav_stav (
  id        TINYINT NOT NULL,
  sestaveno TINYINT NOT NULL DEFAULT 0,
  mesice    TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
ALTER TABLE stav_stav ADD COLUMN IF NOT EXISTS mesice TINYINT NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS stav_mesice_cekajici (
  ZDROJ      CHAR(1) NOT NULL,
  STREDISKO  VARCHAR(10) NOT NULL,
  MESIC      DATE NOT NULL,
  JKPOV      VARCHAR(20) NOT NULL,
  RSTREDISKO VARCHAR(10) NOT NULL,
  PRIMARY KEY (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
-- (re)installing: whatever happened without the triggers, the next call starts from the lines
INSERT INTO stav_stav (id, sestaveno, mesice) VALUES (1, 0, 0)
  ON DUPLICATE KEY UPDATE sestaveno = 0, mesice = 0;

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
DROP PROCEDURE IF EXISTS seznam_stav;
DROP PROCEDURE IF EXISTS seznam_stav_mesice;
DROP PROCEDURE IF EXISTS seznam_stav_proved;
DROP PROCEDURE IF EXISTS seznam_stav_spocti;
DROP PROCEDURE IF EXISTS seznam_stav_znovu;
DROP PROCEDURE IF EXISTS seznam_stav_slij;
DROP PROCEDURE IF EXISTS seznam_stav_sestav;

DELIMITER //

-- receipt lines: received quantity, quantity left on the card and its value; the receipt's
-- centre and month from its header (none yet: the header's own trigger logs the line)
CREATE TRIGGER stav_prirad_ins AFTER INSERT ON prirad FOR EACH ROW
BEGIN
  DECLARE hs VARCHAR(10);
  DECLARE hd DATE;
  IF @seznam_stav_hromadne IS NULL THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM prijem WHERE CISLODOKLA = NEW.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA, HSTREDISKO, MESIC)
    VALUES ('P', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0),
            COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_prirad_del AFTER DELETE ON prirad FOR EACH ROW
BEGIN
  DECLARE hs VARCHAR(10);
  DECLARE hd DATE;
  IF @seznam_stav_hromadne IS NULL THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM prijem WHERE CISLODOKLA = OLD.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA, HSTREDISKO, MESIC)
    VALUES ('P', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_prirad_upd AFTER UPDATE ON prirad FOR EACH ROW
BEGIN
  DECLARE p, z DECIMAL(24,6);
  DECLARE h DECIMAL(22,2);
  DECLARE hs, ohs VARCHAR(10);
  DECLARE hd, ohd DATE;
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV
              AND NEW.CISLODOKLA <=> OLD.CISLODOKLA AND NEW.id <=> OLD.id) THEN
    -- the line moved to another item, centre or receipt: out of the old one, into the new one
    SELECT MAX(STREDISKO), MAX(DATUM) INTO ohs, ohd FROM prijem WHERE CISLODOKLA = OLD.CISLODOKLA;
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM prijem WHERE CISLODOKLA = NEW.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA, HSTREDISKO, MESIC)
    VALUES ('P', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0),
            -COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0),
            ohs, DATE_FORMAT(ohd, '%Y-%m-01')),
           ('P', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0),
            COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSE
    SET p = COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0);
    SET z = COALESCE(CAST(NEW.ZUSTATEK AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.ZUSTATEK AS DECIMAL(24,6)), 0);
    SET h = COALESCE(CAST(ROUND(NEW.ZUSTATEK * NEW.NC, 2) AS DECIMAL(22,2)), 0)
          - COALESCE(CAST(ROUND(OLD.ZUSTATEK * OLD.NC, 2) AS DECIMAL(22,2)), 0);
    -- the month totals count the quantity to 4 decimals and the value, and keep the name,
    -- unit and price of the item's first line; the quantity left on the card (lowered as goods
    -- are issued, the commonest change) touches no month, so it is logged without one and
    -- without reading the receipt's header
    IF NOT (CAST(NEW.MNOZ AS DECIMAL(12,4)) <=> CAST(OLD.MNOZ AS DECIMAL(12,4)))
       OR NOT (CAST(NEW.CENAR AS DECIMAL(12,2)) <=> CAST(OLD.CENAR AS DECIMAL(12,2)))
       OR NOT (NEW.NC <=> OLD.NC) OR NOT (NEW.NAZEV <=> OLD.NAZEV) OR NOT (NEW.MJ <=> OLD.MJ) THEN
      SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM prijem WHERE CISLODOKLA = NEW.CISLODOKLA;
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA, HSTREDISKO, MESIC)
      VALUES ('P', NEW.STREDISKO, NEW.JKPOV, p, z, h, hs, DATE_FORMAT(hd, '%Y-%m-01'));
    ELSEIF p <> 0 OR z <> 0 OR h <> 0 THEN
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRIJATO, ZUSTATEK, HODNOTA)
      VALUES ('P', NEW.STREDISKO, NEW.JKPOV, p, z, h);
    END IF;
  END IF;
END //

-- delivery-note lines: delivered quantity; the note's centre and month from its header
CREATE TRIGGER stav_dlrad_ins AFTER INSERT ON dlrad FOR EACH ROW
BEGIN
  DECLARE hs VARCHAR(10);
  DECLARE hd DATE;
  IF @seznam_stav_hromadne IS NULL THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM dl WHERE CISLODOKLA = NEW.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO, HSTREDISKO, MESIC)
    VALUES ('D', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_dlrad_del AFTER DELETE ON dlrad FOR EACH ROW
BEGIN
  DECLARE hs VARCHAR(10);
  DECLARE hd DATE;
  IF @seznam_stav_hromadne IS NULL THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM dl WHERE CISLODOKLA = OLD.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO, HSTREDISKO, MESIC)
    VALUES ('D', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_dlrad_upd AFTER UPDATE ON dlrad FOR EACH ROW
BEGIN
  DECLARE hs, ohs VARCHAR(10);
  DECLARE hd, ohd DATE;
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV
              AND NEW.CISLODOKLA <=> OLD.CISLODOKLA AND NEW.id <=> OLD.id) THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO ohs, ohd FROM dl WHERE CISLODOKLA = OLD.CISLODOKLA;
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM dl WHERE CISLODOKLA = NEW.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO, HSTREDISKO, MESIC)
    VALUES ('D', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            ohs, DATE_FORMAT(ohd, '%Y-%m-01')),
           ('D', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  ELSEIF NOT (CAST(NEW.MNOZ AS DECIMAL(24,6)) <=> CAST(OLD.MNOZ AS DECIMAL(24,6)))
      OR NOT (CAST(NEW.MNOZ AS DECIMAL(12,4)) <=> CAST(OLD.MNOZ AS DECIMAL(12,4)))
      OR NOT (CAST(NEW.CENAR AS DECIMAL(12,2)) <=> CAST(OLD.CENAR AS DECIMAL(12,2)))
      OR NOT (CAST(NEW.VOCASEK AS DECIMAL(12,2)) <=> CAST(OLD.VOCASEK AS DECIMAL(12,2)))
      OR NOT (NEW.NC <=> OLD.NC) OR NOT (NEW.NAZEV <=> OLD.NAZEV) OR NOT (NEW.MJ <=> OLD.MJ) THEN
    SELECT MAX(STREDISKO), MAX(DATUM) INTO hs, hd FROM dl WHERE CISLODOKLA = NEW.CISLODOKLA;
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, DODANO, HSTREDISKO, MESIC)
    VALUES ('D', NEW.STREDISKO, NEW.JKPOV,
            COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            hs, DATE_FORMAT(hd, '%Y-%m-01'));
  END IF;
END //

-- till cost lines: sold quantity; the line's own centre and the month of its time
CREATE TRIGGER stav_uctenkynakl_ins AFTER INSERT ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO, HSTREDISKO, MESIC)
    VALUES ('U', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            NEW.STREDISKO, DATE_FORMAT(NEW.DATUM, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_uctenkynakl_del AFTER DELETE ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO, HSTREDISKO, MESIC)
    VALUES ('U', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            OLD.STREDISKO, DATE_FORMAT(OLD.DATUM, '%Y-%m-01'));
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_uctenkynakl_upd AFTER UPDATE ON uctenkynakl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NOT NULL THEN
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  ELSEIF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV
              AND NEW.DATUM <=> OLD.DATUM AND NEW.id <=> OLD.id) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO, HSTREDISKO, MESIC)
    VALUES ('U', OLD.STREDISKO, OLD.JKPOV, -COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            OLD.STREDISKO, DATE_FORMAT(OLD.DATUM, '%Y-%m-01')),
           ('U', NEW.STREDISKO, NEW.JKPOV, COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0),
            NEW.STREDISKO, DATE_FORMAT(NEW.DATUM, '%Y-%m-01'));
  ELSEIF NOT (CAST(NEW.MNOZ AS DECIMAL(24,6)) <=> CAST(OLD.MNOZ AS DECIMAL(24,6)))
      OR NOT (CAST(NEW.MNOZ AS DECIMAL(12,4)) <=> CAST(OLD.MNOZ AS DECIMAL(12,4)))
      OR NOT (CAST(NEW.CENAR AS DECIMAL(12,2)) <=> CAST(OLD.CENAR AS DECIMAL(12,2)))
      OR NOT (CAST(NEW.VOCASEK AS DECIMAL(12,2)) <=> CAST(OLD.VOCASEK AS DECIMAL(12,2)))
      OR NOT (NEW.NC <=> OLD.NC) OR NOT (NEW.NAZEV <=> OLD.NAZEV) OR NOT (NEW.MJ <=> OLD.MJ) THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, PRODANO, HSTREDISKO, MESIC)
    VALUES ('U', NEW.STREDISKO, NEW.JKPOV,
            COALESCE(CAST(NEW.MNOZ AS DECIMAL(24,6)), 0) - COALESCE(CAST(OLD.MNOZ AS DECIMAL(24,6)), 0),
            NEW.STREDISKO, DATE_FORMAT(NEW.DATUM, '%Y-%m-01'));
  END IF;
END //

-- Every line of a receipt (P) or delivery note (D) marked as touched in the month of the
-- document's date at its centre: the header was written, deleted or given another date or
-- centre. The lines are read by a cursor, a read that locks nothing.
CREATE PROCEDURE stav_doklad(IN zdroj CHAR(1), IN cislo BIGINT, IN hs VARCHAR(10), IN hd DATE)
BEGIN
  DECLARE konec INT DEFAULT 0;
  DECLARE s VARCHAR(10);
  DECLARE j VARCHAR(20);
  DECLARE prijemky CURSOR FOR SELECT STREDISKO, JKPOV FROM prirad WHERE CISLODOKLA = cislo;
  DECLARE dodaci CURSOR FOR SELECT STREDISKO, JKPOV FROM dlrad WHERE CISLODOKLA = cislo;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET konec = 1;
  IF zdroj = 'P' THEN
    OPEN prijemky;
    radky: LOOP
      FETCH prijemky INTO s, j;
      IF konec THEN LEAVE radky; END IF;
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, HSTREDISKO, MESIC)
      VALUES ('P', s, j, hs, DATE_FORMAT(hd, '%Y-%m-01'));
    END LOOP;
    CLOSE prijemky;
  ELSE
    OPEN dodaci;
    radky: LOOP
      FETCH dodaci INTO s, j;
      IF konec THEN LEAVE radky; END IF;
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV, HSTREDISKO, MESIC)
      VALUES ('D', s, j, hs, DATE_FORMAT(hd, '%Y-%m-01'));
    END LOOP;
    CLOSE dodaci;
  END IF;
END //

-- receipt and delivery-note headers: only the month totals depend on them
CREATE TRIGGER stav_prijem_ins AFTER INSERT ON prijem FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    CALL stav_doklad('P', NEW.CISLODOKLA, NEW.STREDISKO, NEW.DATUM);
  ELSE
    UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
  END IF;
END //

CREATE TRIGGER stav_prijem_del AFTER DELETE ON prijem FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    CALL stav_doklad('P', OLD.CISLODOKLA, OLD.STREDISKO, OLD.DATUM);
  ELSE
    UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
  END IF;
END //

CREATE TRIGGER stav_prijem_upd AFTER UPDATE ON prijem FOR EACH ROW
BEGIN
  IF NOT (NEW.CISLODOKLA <=> OLD.CISLODOKLA AND NEW.STREDISKO <=> OLD.STREDISKO
          AND NEW.DATUM <=> OLD.DATUM) THEN
    IF @seznam_stav_hromadne IS NULL THEN
      CALL stav_doklad('P', OLD.CISLODOKLA, OLD.STREDISKO, OLD.DATUM);
      CALL stav_doklad('P', NEW.CISLODOKLA, NEW.STREDISKO, NEW.DATUM);
    ELSE
      UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
    END IF;
  END IF;
END //

CREATE TRIGGER stav_dl_ins AFTER INSERT ON dl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    CALL stav_doklad('D', NEW.CISLODOKLA, NEW.STREDISKO, NEW.DATUM);
  ELSE
    UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
  END IF;
END //

CREATE TRIGGER stav_dl_del AFTER DELETE ON dl FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    CALL stav_doklad('D', OLD.CISLODOKLA, OLD.STREDISKO, OLD.DATUM);
  ELSE
    UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
  END IF;
END //

CREATE TRIGGER stav_dl_upd AFTER UPDATE ON dl FOR EACH ROW
BEGIN
  IF NOT (NEW.CISLODOKLA <=> OLD.CISLODOKLA AND NEW.STREDISKO <=> OLD.STREDISKO
          AND NEW.DATUM <=> OLD.DATUM) THEN
    IF @seznam_stav_hromadne IS NULL THEN
      CALL stav_doklad('D', OLD.CISLODOKLA, OLD.STREDISKO, OLD.DATUM);
      CALL stav_doklad('D', NEW.CISLODOKLA, NEW.STREDISKO, NEW.DATUM);
    ELSE
      UPDATE stav_stav SET mesice = 0 WHERE id = 1 AND mesice <> 0;
    END IF;
  END IF;
END //

-- a new catalogue row (or one given another code) takes its figures at the next call: an empty
-- change marks its item as touched
CREATE TRIGGER stav_seznam_ins AFTER INSERT ON seznam FOR EACH ROW
BEGIN
  IF @seznam_stav_hromadne IS NULL THEN
    INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV) VALUES ('S', NEW.STREDISKO, NEW.JKPOV);
  ELSE
    UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
  END IF;
END //

CREATE TRIGGER stav_seznam_upd AFTER UPDATE ON seznam FOR EACH ROW
BEGIN
  IF NOT (NEW.STREDISKO <=> OLD.STREDISKO AND NEW.JKPOV <=> OLD.JKPOV) THEN
    IF @seznam_stav_hromadne IS NULL THEN
      INSERT INTO stav_zmeny (ZDROJ, STREDISKO, JKPOV) VALUES ('S', NEW.STREDISKO, NEW.JKPOV);
    ELSE
      UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1 AND (sestaveno <> 0 OR mesice <> 0);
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

-- The columns of the first line of the items' totals listed in the temporary table
-- stav_celkem_dotcene (ZDROJ, STREDISKO, JKPOV), read by the line's id (the order key's last
-- eleven digits), and for receipts and delivery notes its header.
-- A line gone meanwhile leaves PRVNI at 0: the report then reads the line itself.
CREATE PROCEDURE stav_celkem_prvni()
BEGIN
  UPDATE stav_celkem_dotcene d
    STRAIGHT_JOIN stav_celkem c ON c.ZDROJ = d.ZDROJ AND c.STREDISKO = d.STREDISKO AND c.JKPOV = d.JKPOV
    STRAIGHT_JOIN prirad r FORCE INDEX (PRIMARY) ON r.id = c.PORADI MOD 100000000000
    STRAIGHT_JOIN prijem p FORCE INDEX (PRIMARY) ON p.CISLODOKLA = r.CISLODOKLA
     SET c.CISLODOKLA = p.CISLODOKLA, c.PSTREDISKO = p.STREDISKO, c.PJKPOV = r.JKPOV, c.DATUM = p.DATUM,
         c.NAZEV = r.NAZEV, c.MJ = r.MJ, c.NC = r.NC, c.PRVNI = 1
   WHERE d.ZDROJ = 'P';
  UPDATE stav_celkem_dotcene d
    STRAIGHT_JOIN stav_celkem c ON c.ZDROJ = d.ZDROJ AND c.STREDISKO = d.STREDISKO AND c.JKPOV = d.JKPOV
    STRAIGHT_JOIN dlrad r FORCE INDEX (PRIMARY) ON r.id = c.PORADI MOD 100000000000
    STRAIGHT_JOIN dl p FORCE INDEX (PRIMARY) ON p.CISLODOKLA = r.CISLODOKLA
     SET c.CISLODOKLA = p.CISLODOKLA, c.PSTREDISKO = p.STREDISKO, c.PJKPOV = r.JKPOV, c.DATUM = p.DATUM,
         c.NAZEV = r.NAZEV, c.MJ = r.MJ, c.NC = r.NC, c.PRVNI = 1
   WHERE d.ZDROJ = 'D';
  UPDATE stav_celkem_dotcene d
    STRAIGHT_JOIN stav_celkem c ON c.ZDROJ = d.ZDROJ AND c.STREDISKO = d.STREDISKO AND c.JKPOV = d.JKPOV
    STRAIGHT_JOIN uctenkynakl r FORCE INDEX (PRIMARY) ON r.id = c.PORADI MOD 100000000000
     SET c.CISLODOKLA = r.CISLODOKLA, c.PSTREDISKO = r.STREDISKO, c.PJKPOV = r.JKPOV, c.DATUM = DATE(r.DATUM),
         c.NAZEV = r.NAZEV, c.MJ = r.MJ, c.NC = r.NC, c.PRVNI = 1
   WHERE d.ZDROJ = 'U';
END //

-- The month totals of the keys in the temporary table stav_mesice_dotcene (ZDROJ, STREDISKO,
-- MESIC, JKPOV, RSTREDISKO) computed again from that month's lines of the item: each line's
-- quantity to 4 decimals, its value and additional amount to 2, as the stock report takes them,
-- and the order key of the first line: for receipts and delivery notes the document's date, its
-- number and the line's id (DATUM * 10^30 + CISLODOKLA * 10^11 + id), for till lines the time
-- and the id (TO_SECONDS(DATUM) * 10^11 + id). The lines are found by the index on the line's
-- centre and item; the document's centre and date by the header's key. A key whose lines are
-- gone loses its row.
CREATE PROCEDURE stav_mesice_prepocti()
BEGIN
  DELETE m FROM stav_mesice_dotcene d STRAIGHT_JOIN stav_mesice m
      ON m.ZDROJ = d.ZDROJ AND m.STREDISKO = d.STREDISKO AND m.MESIC = d.MESIC
     AND m.JKPOV = d.JKPOV AND m.RSTREDISKO = d.RSTREDISKO;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO, COUNT(*),
           SUM(CAST(r.MNOZ AS DECIMAL(12,4))), SUM(CAST(r.CENAR AS DECIMAL(12,2))), 0,
           MIN(CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0)) * 1000000000000000000000000000000
               + CAST(p.CISLODOKLA AS DECIMAL(40,0)) * 100000000000 + r.id)
      FROM stav_mesice_dotcene d
      STRAIGHT_JOIN prirad r FORCE INDEX (prirad_str_jkp) ON r.STREDISKO = d.RSTREDISKO AND r.JKPOV = d.JKPOV
      STRAIGHT_JOIN prijem p FORCE INDEX (PRIMARY) ON p.CISLODOKLA = r.CISLODOKLA
     WHERE d.ZDROJ = 'P' AND p.STREDISKO = d.STREDISKO
       AND p.DATUM >= d.MESIC AND p.DATUM < d.MESIC + INTERVAL 1 MONTH
     GROUP BY d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO, COUNT(*),
           SUM(CAST(r.MNOZ AS DECIMAL(12,4))), SUM(CAST(r.CENAR AS DECIMAL(12,2))),
           SUM(CAST(r.VOCASEK AS DECIMAL(12,2))),
           MIN(CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0)) * 1000000000000000000000000000000
               + CAST(p.CISLODOKLA AS DECIMAL(40,0)) * 100000000000 + r.id)
      FROM stav_mesice_dotcene d
      STRAIGHT_JOIN dlrad r FORCE INDEX (dlrad_str_jkp) ON r.STREDISKO = d.RSTREDISKO AND r.JKPOV = d.JKPOV
      STRAIGHT_JOIN dl p FORCE INDEX (PRIMARY) ON p.CISLODOKLA = r.CISLODOKLA
     WHERE d.ZDROJ = 'D' AND p.STREDISKO = d.STREDISKO
       AND p.DATUM >= d.MESIC AND p.DATUM < d.MESIC + INTERVAL 1 MONTH
     GROUP BY d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO, COUNT(*),
           SUM(CAST(u.MNOZ AS DECIMAL(12,4))), SUM(CAST(u.CENAR AS DECIMAL(12,2))),
           SUM(CAST(u.VOCASEK AS DECIMAL(12,2))),
           MIN(CAST(TO_SECONDS(u.DATUM) AS DECIMAL(40,0)) * 100000000000 + u.id)
      FROM stav_mesice_dotcene d
      STRAIGHT_JOIN uctenkynakl u FORCE INDEX (uctenkynakl_str_jkp_dat)
        ON u.STREDISKO = d.RSTREDISKO AND u.JKPOV = d.JKPOV
       AND u.DATUM >= d.MESIC AND u.DATUM < d.MESIC + INTERVAL 1 MONTH
     WHERE d.ZDROJ = 'U' AND d.STREDISKO = d.RSTREDISKO
     GROUP BY d.ZDROJ, d.STREDISKO, d.MESIC, d.JKPOV, d.RSTREDISKO;
  -- the items' sums of all months again
  DROP TEMPORARY TABLE IF EXISTS stav_celkem_dotcene;
  CREATE TEMPORARY TABLE stav_celkem_dotcene (PRIMARY KEY (ZDROJ, STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT ZDROJ, STREDISKO, JKPOV FROM stav_mesice_dotcene GROUP BY ZDROJ, STREDISKO, JKPOV;
  DELETE c FROM stav_celkem_dotcene d STRAIGHT_JOIN stav_celkem c
      ON c.ZDROJ = d.ZDROJ AND c.STREDISKO = d.STREDISKO AND c.JKPOV = d.JKPOV;
  INSERT INTO stav_celkem (ZDROJ, STREDISKO, JKPOV, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT d.ZDROJ, d.STREDISKO, d.JKPOV, SUM(m.MNOZ), SUM(m.CENAR), SUM(m.VOCASEK), MIN(m.PORADI)
      FROM stav_celkem_dotcene d
      STRAIGHT_JOIN stav_mesice m FORCE INDEX (PRIMARY)
        ON m.ZDROJ = d.ZDROJ AND m.STREDISKO = d.STREDISKO AND m.JKPOV = d.JKPOV
     GROUP BY d.ZDROJ, d.STREDISKO, d.JKPOV;
  CALL stav_celkem_prvni();
  DROP TEMPORARY TABLE stav_celkem_dotcene;
END //

-- The month totals the folded log touched (stav_mesice_cekajici) computed again; the caller
-- holds the lock of stav_stav, so no fold notes a key between its reading and its deletion.
CREATE PROCEDURE stav_mesice_slij()
BEGIN
  DROP TEMPORARY TABLE IF EXISTS stav_mesice_dotcene;
  CREATE TEMPORARY TABLE stav_mesice_dotcene (PRIMARY KEY (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO))
    ENGINE=MEMORY
    SELECT ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO FROM stav_mesice_cekajici;
  CALL stav_mesice_prepocti();
  DELETE c FROM stav_mesice_dotcene d STRAIGHT_JOIN stav_mesice_cekajici c
      ON c.ZDROJ = d.ZDROJ AND c.STREDISKO = d.STREDISKO AND c.MESIC = d.MESIC
     AND c.JKPOV = d.JKPOV AND c.RSTREDISKO = d.RSTREDISKO;
  DROP TEMPORARY TABLE stav_mesice_dotcene;
END //

-- The month totals built from every line (the first call after installing, or after a bulk
-- load), each source grouped in one statement with the figures of a fold. The caller holds
-- the lock of stav_stav.
CREATE PROCEDURE stav_mesice_sestav()
BEGIN
  DELETE FROM stav_mesice;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT 'P', p.STREDISKO, DATE_FORMAT(p.DATUM, '%Y-%m-01'), r.JKPOV, r.STREDISKO, COUNT(*),
           SUM(CAST(r.MNOZ AS DECIMAL(12,4))), SUM(CAST(r.CENAR AS DECIMAL(12,2))), 0,
           MIN(CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0)) * 1000000000000000000000000000000
               + CAST(p.CISLODOKLA AS DECIMAL(40,0)) * 100000000000 + r.id)
      FROM prijem p STRAIGHT_JOIN prirad r FORCE INDEX (prirad_cis) ON r.CISLODOKLA = p.CISLODOKLA
     WHERE p.DATUM IS NOT NULL
     GROUP BY p.STREDISKO, DATE_FORMAT(p.DATUM, '%Y-%m-01'), r.JKPOV, r.STREDISKO;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT 'D', p.STREDISKO, DATE_FORMAT(p.DATUM, '%Y-%m-01'), r.JKPOV, r.STREDISKO, COUNT(*),
           SUM(CAST(r.MNOZ AS DECIMAL(12,4))), SUM(CAST(r.CENAR AS DECIMAL(12,2))),
           SUM(CAST(r.VOCASEK AS DECIMAL(12,2))),
           MIN(CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0)) * 1000000000000000000000000000000
               + CAST(p.CISLODOKLA AS DECIMAL(40,0)) * 100000000000 + r.id)
      FROM dl p STRAIGHT_JOIN dlrad r FORCE INDEX (dlrad_cis) ON r.CISLODOKLA = p.CISLODOKLA
     WHERE p.DATUM IS NOT NULL
     GROUP BY p.STREDISKO, DATE_FORMAT(p.DATUM, '%Y-%m-01'), r.JKPOV, r.STREDISKO;
  INSERT INTO stav_mesice (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO, RADKU, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT 'U', STREDISKO, DATE_FORMAT(DATUM, '%Y-%m-01'), JKPOV, STREDISKO, COUNT(*),
           SUM(CAST(MNOZ AS DECIMAL(12,4))), SUM(CAST(CENAR AS DECIMAL(12,2))),
           SUM(CAST(VOCASEK AS DECIMAL(12,2))),
           MIN(CAST(TO_SECONDS(DATUM) AS DECIMAL(40,0)) * 100000000000 + id)
      FROM uctenkynakl
     WHERE DATUM IS NOT NULL
     GROUP BY STREDISKO, DATE_FORMAT(DATUM, '%Y-%m-01'), JKPOV;
  DELETE FROM stav_celkem;
  INSERT INTO stav_celkem (ZDROJ, STREDISKO, JKPOV, MNOZ, CENAR, VOCASEK, PORADI)
    SELECT ZDROJ, STREDISKO, JKPOV, SUM(MNOZ), SUM(CENAR), SUM(VOCASEK), MIN(PORADI)
      FROM stav_mesice FORCE INDEX (PRIMARY)
     GROUP BY ZDROJ, STREDISKO, JKPOV;
  DROP TEMPORARY TABLE IF EXISTS stav_celkem_dotcene;
  CREATE TEMPORARY TABLE stav_celkem_dotcene (PRIMARY KEY (ZDROJ, STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT ZDROJ, STREDISKO, JKPOV FROM stav_celkem;
  CALL stav_celkem_prvni();
  DROP TEMPORARY TABLE stav_celkem_dotcene;
  DELETE FROM stav_mesice_cekajici;
  UPDATE stav_stav SET mesice = 1 WHERE id = 1;
END //

-- After a change the triggers did not see (TRUNCATE of a line table, a restore): the next
-- seznam_stav() computes everything from the lines.
CREATE PROCEDURE seznam_stav_znovu()
BEGIN
  UPDATE stav_stav SET sestaveno = 0, mesice = 0 WHERE id = 1;
END //

-- Folds the log into the totals and updates the catalogue rows of the items it touched; with
-- `mesice` set (the month totals are built), notes the month totals the log touched for the
-- next seznam_stav_mesice(). The caller holds the lock of stav_stav in a read-committed
-- transaction and commits.
CREATE PROCEDURE seznam_stav_slij(IN mesice TINYINT)
proc: BEGIN
  DECLARE zmen INT DEFAULT 0;
  DROP TEMPORARY TABLE IF EXISTS stav_nove, stav_dotcene;
  CREATE TEMPORARY TABLE stav_nove (PRIMARY KEY (id)) ENGINE=MEMORY
    SELECT id, ZDROJ, STREDISKO, JKPOV, PRIJATO, DODANO, PRODANO, ZUSTATEK, HODNOTA, HSTREDISKO, MESIC
      FROM stav_zmeny;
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
  IF mesice THEN
    INSERT IGNORE INTO stav_mesice_cekajici (ZDROJ, STREDISKO, MESIC, JKPOV, RSTREDISKO)
      SELECT ZDROJ, HSTREDISKO, MESIC, JKPOV, STREDISKO
        FROM stav_nove
       WHERE ZDROJ IN ('P', 'D', 'U') AND HSTREDISKO IS NOT NULL AND MESIC IS NOT NULL
         AND STREDISKO IS NOT NULL AND JKPOV IS NOT NULL
       GROUP BY ZDROJ, HSTREDISKO, MESIC, JKPOV, STREDISKO;
  END IF;
  -- exactly the rows read: what was appended meanwhile waits for the next call
  DELETE z FROM stav_nove n STRAIGHT_JOIN stav_zmeny z ON z.id = n.id;
  DROP TEMPORARY TABLE stav_nove, stav_dotcene;
END //

-- Builds the totals from the lines; the log rows the sums already hold are dropped, the later
-- ones are folded by the next call. The caller holds the lock as for seznam_stav_slij().
CREATE PROCEDURE seznam_stav_sestav()
BEGIN
  -- the log rows it drops may have touched months: those are built again as well
  UPDATE stav_stav SET mesice = 0 WHERE id = 1;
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

-- The work of seznam_stav() and seznam_stav_mesice(): with `mesice` set, the month totals of
-- the stock report as well.
CREATE PROCEDURE seznam_stav_proved(IN s_mesici TINYINT)
BEGIN
  DECLARE spoustece INT DEFAULT 0;
  DECLARE sestaveno INT DEFAULT NULL;
  DECLARE mesice INT DEFAULT 0;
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
                          'stav_uctenkynakl_del', 'stav_seznam_ins', 'stav_seznam_upd', 'stav_prijem_ins',
                          'stav_prijem_upd', 'stav_prijem_del', 'stav_dl_ins', 'stav_dl_upd', 'stav_dl_del');
  -- Read committed: the lines and the log are read without locks, so the tills' writes never
  -- wait for the procedure.
  COMMIT;
  SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
  START TRANSACTION;
  IF spoustece < 17 THEN
    -- no change log: everything from the lines, no totals kept
    CALL seznam_stav_spocti(0);
    UPDATE seznam s LEFT JOIN stav_plne p ON p.STREDISKO = s.STREDISKO AND p.JKPOV = s.JKPOV
       SET s.ZUSTATEK = COALESCE(p.ZUSTATEK, 0),
           s.nczust   = COALESCE(p.HODNOTA, 0),
           s.STAV     = COALESCE(p.PRIJATO - p.DODANO - p.PRODANO, 0);
    DROP TEMPORARY TABLE stav_plne;
  ELSE
    -- one caller at a time: the row lock of stav_stav, which the writers never touch
    SELECT s.sestaveno, s.mesice INTO sestaveno, mesice FROM stav_stav s WHERE s.id = 1 FOR UPDATE;
    IF sestaveno IS NULL THEN
      INSERT IGNORE INTO stav_stav (id, sestaveno, mesice) VALUES (1, 0, 0);
      SELECT s.sestaveno, s.mesice INTO sestaveno, mesice FROM stav_stav s WHERE s.id = 1 FOR UPDATE;
    END IF;
    IF sestaveno = 1 THEN
      CALL seznam_stav_slij(mesice);
    ELSE
      CALL seznam_stav_sestav();
      SET mesice = 0;
    END IF;
    -- the month totals of the stock report: built once after installing or a bulk load, then
    -- those the log touched
    IF s_mesici AND mesice = 0 THEN
      CALL stav_mesice_sestav();
    ELSEIF s_mesici THEN
      CALL stav_mesice_slij();
    END IF;
  END IF;
  COMMIT;
  SET SESSION max_heap_table_size = heap, tmp_table_size = tmp;
END //

-- Brings the stock columns of every catalogue row up to date:
--   ZUSTATEK = quantity left on the item's stock cards,
--   nczust   = purchase value of it (each card rounded to 2 decimals),
--   STAV     = received - delivered - sold.
CREATE PROCEDURE seznam_stav()
BEGIN
  CALL seznam_stav_proved(0);
END //

-- seznam_stav() and the month totals of the stock report (stav_mesice, stav_celkem) up to date.
CREATE PROCEDURE seznam_stav_mesice()
BEGIN
  CALL seznam_stav_proved(1);
END //

DELIMITER ;

-- the totals built now, from the lines, rather than by the first call of a workstation (on the
-- large data set about 10 s for the catalogue and 3 to 4 minutes for the month totals); the
-- tills go on writing meanwhile
CALL seznam_stav_mesice();
