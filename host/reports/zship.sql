-- A table of your own in a copy of the demo system (see README.md, "a system
-- of your own"): the SQL table, its dictionary entries (table, description,
-- fields, field texts, authorization group) and some rows.
--   cp build/native/demo.db my-system.db
--   sqlite3 my-system.db < host/reports/zship.sql
CREATE TABLE ZSHIP (MANDT TEXT NOT NULL, SHIPID TEXT NOT NULL, SHIPDATE TEXT NOT NULL DEFAULT '00000000',
                    WEIGHT TEXT NOT NULL DEFAULT '0.000', MATNR TEXT NOT NULL DEFAULT '',
                    PRIMARY KEY (MANDT, SHIPID));
INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS) VALUES ('ZSHIP', 'A', '0000', 'TRANSP');
INSERT INTO DD02T (TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) VALUES ('ZSHIP', 'E', 'A', '0000', 'Shipments');
INSERT INTO DD03L (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, ROLLNAME, DATATYPE, LENG, DECIMALS)
  VALUES ('ZSHIP', 'MANDT',    'A', '0000', '0001', 'X', 'MANDT',     'CLNT', '000003', '000000'),
         ('ZSHIP', 'SHIPID',   'A', '0000', '0002', 'X', 'ZSHIPID',   'CHAR', '000010', '000000'),
         ('ZSHIP', 'SHIPDATE', 'A', '0000', '0003', '',  'ZSHIPDATE', 'DATS', '000008', '000000'),
         ('ZSHIP', 'WEIGHT',   'A', '0000', '0004', '',  'ZWEIGHT',   'QUAN', '000013', '000003'),
         ('ZSHIP', 'MATNR',    'A', '0000', '0005', '',  'MATNR',     'CHAR', '000018', '000000');
INSERT INTO DD04T (ROLLNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT)
  VALUES ('ZSHIPID', 'E', 'A', '0000', 'Shipment'),
         ('ZSHIPDATE', 'E', 'A', '0000', 'Shipped on'),
         ('ZWEIGHT', 'E', 'A', '0000', 'Shipped weight');
INSERT INTO TDDAT (TABNAME, CCLASS) VALUES ('ZSHIP', 'ZK');
INSERT INTO ZSHIP VALUES ('100', 'S-1', '20240105', '12.500', 'MAT-000001'),
                         ('100', 'S-2', '20240212', '3.250', 'MAT-000002'),
                         ('100', 'S-3', '20240212', '40.000', 'MAT-000099');
