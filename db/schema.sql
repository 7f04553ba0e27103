/*
  Vendra database: the chart catalogue, the loaded Notices to Mariners and the
  vessel's chart collections. Run by isql-fb after CREATE DATABASE ... DEFAULT
  CHARACTER SET UTF8 (SQL dialect 3); the program itself never creates, alters
  or drops an object.

  Week keys. Weeks are compared as year * 100 + week number: an issue's key is
  "YEAR"*100+NUMBER, an edition's key is
  EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED).

  References. Only two references are enforced by the engine:
  - EDITIONS.CHART -> CHARTS.ID. Packages write CHARTS before EDITIONS, and the
    catalogue maintenance inserts editions only for charts it has read from the
    database, so every edition can name an existing chart. Deleting a chart
    deletes its editions, which mean nothing without it; refusing the delete
    instead would make a package filter that removes charts fail its import.
  - COLLECTION_REFS.COLLECTION -> COLLECTIONS.ID with ON DELETE CASCADE: a
    collection is deleted with a single DELETE on COLLECTIONS and its chart
    references must go with it.
  The other references are indexed but not enforced, because rows arrive that
  legitimately point at rows the database does not hold (yet or any more):
  - the catalogue server import inserts charts whose FOLIO is made from a
    folio number and letter, which need not exist in FOLIOS;
  - a package that carries only the charts its period concerns still carries
    NOTE_REFS rows for every chart a notice affects, and its pre- and
    post-filters may delete issues, notes or catalogue rows that other rows
    still name (FOLIOS.ADMIRALTY, ISSUES.ADMIRALTY, NOTES.ISSUE, NOTE_REFS.NOTE,
    NOTE_REFS.CHART);
  - a collection file imported from another installation names charts,
    editions and notices of that installation (COLLECTION_REFS.CHART, EDITION,
    CORRECTED_TO); the journal reads such references through outer joins.

  Local identifiers. IDs that this database makes (rows of COLLECTIONS,
  EDITIONS and COLLECTION_REFS inserted without ID, and GET_IDENTIFIER) have
  the form
      L<tag>-<counter>        e.g. L407113-000000000042   (20 characters)
  where <tag> is six digits drawn at random once per database file, the first
  time it makes an identifier, and <counter> is twelve digits from a generator.
  Package identifiers do not take this form (the catalogue's own ones end in an
  admiralty tag such as "-RU", note links in a three-character tag), and the
  random tag keeps collections and editions that travel from another
  installation (collection files, packages exported there) from colliding with
  the identifiers made here. An identifier already used in COLLECTIONS,
  EDITIONS or COLLECTION_REFS is skipped.
*/

/* Flags: 0 means no, a value above 0 means yes. The SQL layer reads every
   column of this domain as a boolean. */
CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0;

/* Identifiers and references: at most 20 characters are used, 21 accepted as
   the exchange packages declare them. */
CREATE DOMAIN D_ID AS VARCHAR(21);
CREATE DOMAIN D_CAPTION AS VARCHAR(256);
CREATE DOMAIN D_SUFFIX AS VARCHAR(33);
CREATE DOMAIN D_UPDNUM AS BIGINT;
CREATE DOMAIN D_COORDINATE AS DOUBLE PRECISION;

/* The catalogue. Column order follows the exchange package tables. */

CREATE TABLE ADMIRALTIES (
  ID        D_ID NOT NULL,
  CAPTION   D_CAPTION,
  PRESETED  D_FLAG DEFAULT 0,
  VISIBLE   D_FLAG DEFAULT 1,
  UPDNUM    D_UPDNUM,
  CONSTRAINT PK_ADMIRALTIES PRIMARY KEY (ID)
);

CREATE TABLE FOLIOS (
  ID        D_ID NOT NULL,
  CAPTION   D_CAPTION,
  NUMBER    INTEGER,
  SUFFIX    D_SUFFIX,
  ADMIRALTY D_ID,
  VISIBLE   D_FLAG DEFAULT 1,
  UPDNUM    D_UPDNUM,
  CONSTRAINT PK_FOLIOS PRIMARY KEY (ID)
);

/* Charts inserted without flags (the catalogue server import) are in force,
   offered to the collection editor and not preset. */
CREATE TABLE CHARTS (
  ID               D_ID NOT NULL,
  PREFIX           VARCHAR(21),
  NUMBER           INTEGER,
  SUFFIX           D_SUFFIX,
  CAPTION          D_CAPTION,
  FOLIO            D_ID,
  SCALE            INTEGER,
  LLAT             D_COORDINATE,
  LLNG             D_COORDINATE,
  RLAT             D_COORDINATE,
  RLNG             D_COORDINATE,
  TERMINATED       D_FLAG DEFAULT 0,
  TERMINATION_DATE DATE,
  PREVIOUS         BLOB SUB_TYPE TEXT,
  PRESETED         D_FLAG DEFAULT 0,
  VISIBLE          D_FLAG DEFAULT 1,
  UPDNUM           D_UPDNUM,
  CONSTRAINT PK_CHARTS PRIMARY KEY (ID)
);

CREATE TABLE EDITIONS (
  ID        D_ID NOT NULL,
  CHART     D_ID NOT NULL,
  PUBLISHED DATE,
  UPDNUM    D_UPDNUM,
  CONSTRAINT PK_EDITIONS PRIMARY KEY (ID),
  CONSTRAINT FK_EDITIONS_CHART FOREIGN KEY (CHART) REFERENCES CHARTS (ID)
    ON DELETE CASCADE
);

/* The Notices to Mariners. */

CREATE TABLE ISSUES (
  ID        D_ID NOT NULL,
  NUMBER    SMALLINT,
  "YEAR"    SMALLINT,
  ADMIRALTY D_ID,
  VISIBLE   D_FLAG DEFAULT 1,
  UPDNUM    D_UPDNUM,
  CONSTRAINT PK_ISSUES PRIMARY KEY (ID)
);

CREATE TABLE NOTES (
  ID        D_ID NOT NULL,
  NUMBER    VARCHAR(50),
  ISSUE     D_ID,
  CANCELED  DATE,
  UPDNUM    D_UPDNUM,
  CONSTRAINT PK_NOTES PRIMARY KEY (ID)
);

CREATE TABLE NOTE_REFS (
  ID        D_ID NOT NULL,
  NOTE      D_ID,
  CHART     D_ID,
  CONSTRAINT PK_NOTE_REFS PRIMARY KEY (ID)
);

/* The collections. */

CREATE TABLE COLLECTIONS (
  ID          D_ID NOT NULL,
  CAPTION     VARCHAR(255),
  DESCRIPTION BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_COLLECTIONS PRIMARY KEY (ID)
);

CREATE TABLE COLLECTION_REFS (
  ID           D_ID NOT NULL,
  COLLECTION   D_ID NOT NULL,
  CHART        D_ID,
  EDITION      D_ID,
  CORRECTED_TO D_ID,
  CONSTRAINT PK_COLLECTION_REFS PRIMARY KEY (ID),
  CONSTRAINT FK_COLLECTION_REFS_COLLECTION FOREIGN KEY (COLLECTION)
    REFERENCES COLLECTIONS (ID) ON DELETE CASCADE
);

/* Indexes for the journal, the corrected-to dialog, the collection editor and
   the filter. The two foreign keys bring their own indexes on
   EDITIONS.CHART and COLLECTION_REFS.COLLECTION. */

/* The edition in force: editions of one chart ordered by publication date. */
CREATE INDEX IX_EDITIONS_CHART_PUBLISHED ON EDITIONS (CHART, PUBLISHED);
CREATE INDEX IX_FOLIOS_ADMIRALTY ON FOLIOS (ADMIRALTY);
CREATE INDEX IX_CHARTS_FOLIO ON CHARTS (FOLIO);
CREATE INDEX IX_ISSUES_ADMIRALTY ON ISSUES (ADMIRALTY);
/* The issues of a period of weeks, as the statements compare them. */
CREATE INDEX IX_ISSUES_WEEK_KEY ON ISSUES COMPUTED BY ("YEAR"*100+NUMBER);
CREATE INDEX IX_NOTES_ISSUE ON NOTES (ISSUE);
CREATE INDEX IX_NOTE_REFS_NOTE ON NOTE_REFS (NOTE);
CREATE INDEX IX_NOTE_REFS_CHART ON NOTE_REFS (CHART);
CREATE INDEX IX_COLLECTION_REFS_CHART ON COLLECTION_REFS (CHART);

/* Identifier generation (form described at the top). */

/* Counter part of local identifiers. */
CREATE SEQUENCE G_IDENTIFIER;
/* Random tag of this database file; 0 until the first identifier is made. */
CREATE SEQUENCE G_DATABASE_TAG;

CREATE EXCEPTION E_EMPTY_COLLECTION_ID 'A collection identifier is required.';

SET TERM ^ ;

/* Hands out one fresh identifier, unused in COLLECTIONS, EDITIONS and
   COLLECTION_REFS. Selectable: "Select * FROM GET_IDENTIFIER;". */
CREATE PROCEDURE GET_IDENTIFIER
RETURNS (ID VARCHAR(21))
AS
DECLARE VARIABLE TAG BIGINT;
BEGIN
  TAG = GEN_ID(G_DATABASE_TAG, 0);
  IF (TAG = 0) THEN
    TAG = GEN_ID(G_DATABASE_TAG, 1 + TRUNC(RAND() * 999998));
  /* Six digits even if two first calls raced on the increment. */
  TAG = MOD(TAG - 1, 999999) + 1;
  ID = 'L' || LPAD(TAG, 6, '0') || '-' || LPAD(GEN_ID(G_IDENTIFIER, 1), 12, '0');
  WHILE (EXISTS (SELECT 1 FROM COLLECTIONS C WHERE C.ID = :ID)
      OR EXISTS (SELECT 1 FROM EDITIONS E WHERE E.ID = :ID)
      OR EXISTS (SELECT 1 FROM COLLECTION_REFS R WHERE R.ID = :ID)) DO
    ID = 'L' || LPAD(TAG, 6, '0') || '-' || LPAD(GEN_ID(G_IDENTIFIER, 1), 12, '0');
  SUSPEND;
END^

/* Removes from a collection the references to charts of one admiralty (the
   chart's folio names the admiralty); references to other admiralties' charts
   and to charts the catalogue does not hold stay. */
CREATE PROCEDURE CLEAR_COLLECTION (
  COLLECTION_ID VARCHAR(21),
  ADMIRALTY_ID  VARCHAR(21))
AS
BEGIN
  DELETE FROM COLLECTION_REFS R
  WHERE R.COLLECTION = :COLLECTION_ID
    AND EXISTS (SELECT 1
                FROM CHARTS C JOIN FOLIOS F ON F.ID = C.FOLIO
                WHERE C.ID = R.CHART AND F.ADMIRALTY = :ADMIRALTY_ID);
END^

/* Stores one chart reference of a collection under REF_ID, replacing the row
   with that ID if there is one. Empty EDITION_ID or CORRECTED_TO means none
   and is stored as NULL. */
CREATE PROCEDURE ADD_CHART_TO_COLL (
  REF_ID        VARCHAR(21),
  COLLECTION_ID VARCHAR(21),
  CHART_ID      VARCHAR(21),
  EDITION_ID    VARCHAR(21),
  CORRECTED_TO  VARCHAR(21))
AS
BEGIN
  UPDATE OR INSERT INTO COLLECTION_REFS (ID, COLLECTION, CHART, EDITION, CORRECTED_TO)
  VALUES (:REF_ID, :COLLECTION_ID, :CHART_ID,
          NULLIF(:EDITION_ID, ''), NULLIF(:CORRECTED_TO, ''))
  MATCHING (ID);
END^

/* Merges one chart of a collection file into the database. The collection ID
   is created with CAPTION (and DESCRIPTION) when missing; an existing one takes
   the CAPTION, and keeps its description unless a description is given. A
   chart the collection already lists has its reference(s) updated with the
   edition and correction rather than listed twice; otherwise a new reference
   is added and gets its ID from the insert trigger. Empty EDITION or
   CORRECTED_TO means none and is stored as NULL. An empty collection
   identifier is refused: the collection could never be opened. */
CREATE PROCEDURE IMPORT_CHART_TO_COLLECTION (
  ID           VARCHAR(21),
  CAPTION      VARCHAR(255),
  DESCRIPTION  BLOB SUB_TYPE TEXT,
  CHART        VARCHAR(21),
  EDITION      VARCHAR(21),
  CORRECTED_TO VARCHAR(21))
AS
BEGIN
  IF (COALESCE(:ID, '') = '') THEN
    EXCEPTION E_EMPTY_COLLECTION_ID;

  IF (EXISTS (SELECT 1 FROM COLLECTIONS C WHERE C.ID = :ID)) THEN
    UPDATE COLLECTIONS C
    SET C.CAPTION = :CAPTION,
        C.DESCRIPTION = COALESCE(:DESCRIPTION, C.DESCRIPTION)
    WHERE C.ID = :ID
      AND (C.CAPTION IS DISTINCT FROM :CAPTION OR :DESCRIPTION IS NOT NULL);
  ELSE
    INSERT INTO COLLECTIONS (ID, CAPTION, DESCRIPTION)
    VALUES (:ID, :CAPTION, :DESCRIPTION);

  UPDATE COLLECTION_REFS R
  SET R.EDITION = NULLIF(:EDITION, ''),
      R.CORRECTED_TO = NULLIF(:CORRECTED_TO, '')
  WHERE R.COLLECTION = :ID AND R.CHART = :CHART;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO COLLECTION_REFS (COLLECTION, CHART, EDITION, CORRECTED_TO)
    VALUES (:ID, :CHART, NULLIF(:EDITION, ''), NULLIF(:CORRECTED_TO, ''));
END^

/* Rows inserted without ID get a local identifier. */

CREATE TRIGGER COLLECTIONS_BI FOR COLLECTIONS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    SELECT G.ID FROM GET_IDENTIFIER G INTO NEW.ID;
END^

CREATE TRIGGER EDITIONS_BI FOR EDITIONS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    SELECT G.ID FROM GET_IDENTIFIER G INTO NEW.ID;
END^

CREATE TRIGGER COLLECTION_REFS_BI FOR COLLECTION_REFS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    SELECT G.ID FROM GET_IDENTIFIER G INTO NEW.ID;
END^

/* Recomputes the selectivity of every index. The optimiser plans the
   journal and the dialogs from these figures; after a package has loaded many
   rows, figures taken on near-empty tables would make it scan whole tables
   instead of starting from the period's issues. */
CREATE PROCEDURE REFRESH_INDEX_STATISTICS
AS
  DECLARE INDEX_NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :INDEX_NAME DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || INDEX_NAME || '"';
END^

SET TERM ; ^

/* Rights. The embedded engine attaches as the operating-system user who runs
   the program (root as SYSDBA, any other user under their own name), and the
   delivered database serves whichever user that is: every user holds every
   right on every object the program uses. The statistics refresh needs
   ALTER ANY TABLE, since recomputing an index's figures counts as altering
   its table. These rights let in nobody who was kept out before: whoever may
   open the file may attach under any user name. */
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON ADMIRALTIES TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON FOLIOS TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON CHARTS TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON EDITIONS TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON ISSUES TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON NOTES TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON NOTE_REFS TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON COLLECTIONS TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON COLLECTION_REFS TO PUBLIC;
GRANT EXECUTE ON PROCEDURE GET_IDENTIFIER TO PUBLIC;
GRANT EXECUTE ON PROCEDURE CLEAR_COLLECTION TO PUBLIC;
GRANT EXECUTE ON PROCEDURE ADD_CHART_TO_COLL TO PUBLIC;
GRANT EXECUTE ON PROCEDURE IMPORT_CHART_TO_COLLECTION TO PUBLIC;
GRANT EXECUTE ON PROCEDURE REFRESH_INDEX_STATISTICS TO PUBLIC;
GRANT USAGE ON SEQUENCE G_IDENTIFIER TO PUBLIC;
GRANT USAGE ON SEQUENCE G_DATABASE_TAG TO PUBLIC;
GRANT USAGE ON EXCEPTION E_EMPTY_COLLECTION_ID TO PUBLIC;
GRANT ALTER ANY TABLE TO PUBLIC;
