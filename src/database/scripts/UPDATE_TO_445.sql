Comment()
Update to 4.45
One stock card per goods. Two workstations receiving a new goods at the same
moment could each make a card for it, and look-ups of the one card then fail.
A store that already holds several cards of one goods keeps them as one: the
first card takes the sum of the quantities and the newest card's price, the
others go. Every rule counts a goods' cards together and prices from the newest
one, so stock and prices stay exactly as they were; leaving the rule out
instead would keep such a store open to the same fault.

Goods names get an index in the catalog's and the picking panels' order, so
their first screen is read in index order instead of sorting every goods.
Goods codes get an index, so a scanned code finds its goods at once.
Document lines get an index on their goods, so a goods' card and its lots
read that goods' lines instead of every line. The
stock procedures read a goods' cards in the order "TVR, PRKEY" (the key order,
the goods being fixed), so the engine finds them through the index on TVR
instead of walking the cards' primary key from the first card: a line for a
goods made lately costs what a line for an old one costs. What the procedures
do is unchanged.
^

ExecSQL()
EXECUTE BLOCK AS
DECLARE VARIABLE VTVR INTEGER;
DECLARE VARIABLE VKEEP INTEGER;
DECLARE VARIABLE VKOL DOUBLE PRECISION;
DECLARE VARIABLE VPROD DOUBLE PRECISION;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'KARTS_TVR_UNQ')) THEN
    FOR SELECT TVR, MIN(PRKEY), COALESCE(SUM(KOL), 0) FROM KARTS
      WHERE TVR IS NOT NULL GROUP BY TVR HAVING COUNT(*) > 1
      INTO :VTVR, :VKEEP, :VKOL
    DO
    BEGIN
      SELECT FIRST 1 PROD FROM KARTS WHERE TVR = :VTVR ORDER BY PRKEY DESC INTO :VPROD;
      DELETE FROM KARTS WHERE TVR = :VTVR AND PRKEY <> :VKEEP;
      UPDATE KARTS SET KOL = :VKOL, PROD = :VPROD WHERE PRKEY = :VKEEP;
    END
END
^

TransactionCommit()

ExecSQL()
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'KARTS_TVR_UNQ')) THEN
    EXECUTE STATEMENT 'ALTER TABLE KARTS ADD CONSTRAINT KARTS_TVR_UNQ UNIQUE (TVR)';
END
^

TransactionCommit()

ExecSQL()
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TVR_LNAM_EI')) THEN
    EXECUTE STATEMENT 'CREATE INDEX TVR_LNAM_EI ON TVR (LNAM, EI)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'DETAIL_TVR')) THEN
    EXECUTE STATEMENT 'CREATE INDEX DETAIL_TVR ON DETAIL (TVR)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TVR_BARCODE')) THEN
    EXECUTE STATEMENT 'CREATE INDEX TVR_BARCODE ON TVR (BARCODE)';
END
^

TransactionCommit()

Comment()
Stock moves lock the goods' row before they make its first card, so that the
second of two workstations gets a conflict at once instead of a refused key.
^

ExecSQL()
CREATE OR ALTER PROCEDURE CHANGE_KART (ITVR INTEGER, IDELTA NUMERIC(15,4), IPROD NUMERIC(15,4))
AS
DECLARE VARIABLE TOTAL DOUBLE PRECISION;
DECLARE VARIABLE KPRKEY INTEGER;
DECLARE VARIABLE KKOL DOUBLE PRECISION;
BEGIN
  IDELTA = COALESCE(IDELTA, 0);
  IF (IPROD IS NULL) THEN
    SELECT FIRST 1 PROD FROM KARTS WHERE TVR = :ITVR ORDER BY PRKEY DESC INTO :IPROD;
  SELECT COALESCE(SUM(KOL), 0) FROM KARTS WHERE TVR = :ITVR INTO :TOTAL;
  IF (TOTAL + IDELTA < 0) THEN
    EXCEPTION E_NOQUANT;
  IF (NOT EXISTS (SELECT PRKEY FROM KARTS WHERE TVR = :ITVR)) THEN
  BEGIN
    /* The goods' row is locked before its first card is made: of two
       workstations making it at once the second gets a conflict. */
    SELECT PRKEY FROM TVR WHERE PRKEY = :ITVR WITH LOCK INTO :KPRKEY;
    IF (NOT EXISTS (SELECT PRKEY FROM KARTS WHERE TVR = :ITVR)) THEN
      INSERT INTO KARTS (PRKEY, TVR, KOL, PROD)
      VALUES (GEN_ID(KARTS_PRKEY_GEN, 1), :ITVR, 0, :IPROD);
  END
  /* An increase, and a change of 0, land on the first card, whose price is
     set in every case; a decrease empties cards until it is covered. */
  FOR SELECT PRKEY, COALESCE(KOL, 0) FROM KARTS WHERE TVR = :ITVR ORDER BY TVR, PRKEY
    INTO :KPRKEY, :KKOL
  DO
  BEGIN
    IF (KKOL + IDELTA < 0) THEN
    BEGIN
      UPDATE KARTS SET KOL = 0, PROD = :IPROD WHERE PRKEY = :KPRKEY;
      IDELTA = IDELTA + KKOL;
    END
    ELSE
    BEGIN
      UPDATE KARTS SET KOL = :KKOL + :IDELTA, PROD = :IPROD WHERE PRKEY = :KPRKEY;
      IDELTA = 0;
    END
    IF (IDELTA = 0) THEN
      LEAVE;
  END
END
^

ExecSQL()
CREATE OR ALTER PROCEDURE CHANGE_KART_MINUS (ITVR INTEGER, IDELTA NUMERIC(15,4), IPROD NUMERIC(15,4))
AS
DECLARE VARIABLE KPRKEY INTEGER;
DECLARE VARIABLE KKOL DOUBLE PRECISION;
BEGIN
  /* Goods that may go below zero: no check, the first card takes the change. */
  IDELTA = COALESCE(IDELTA, 0);
  IF (IPROD IS NULL) THEN
    SELECT FIRST 1 PROD FROM KARTS WHERE TVR = :ITVR ORDER BY PRKEY DESC INTO :IPROD;
  IF (NOT EXISTS (SELECT PRKEY FROM KARTS WHERE TVR = :ITVR)) THEN
  BEGIN
    SELECT PRKEY FROM TVR WHERE PRKEY = :ITVR WITH LOCK INTO :KPRKEY;
    IF (NOT EXISTS (SELECT PRKEY FROM KARTS WHERE TVR = :ITVR)) THEN
      INSERT INTO KARTS (PRKEY, TVR, KOL, PROD)
      VALUES (GEN_ID(KARTS_PRKEY_GEN, 1), :ITVR, 0, :IPROD);
  END
  SELECT FIRST 1 PRKEY, COALESCE(KOL, 0) FROM KARTS WHERE TVR = :ITVR ORDER BY TVR, PRKEY
    INTO :KPRKEY, :KKOL;
  UPDATE KARTS SET KOL = :KKOL + :IDELTA, PROD = :IPROD WHERE PRKEY = :KPRKEY;
END
^

TransactionCommit()
