Comment()
Update to 4.46
Goods names get an index in the catalog's and the picking panels' order, so
their first screen is read in index order instead of sorting every goods. The
stock procedures read a goods' cards in the order "TVR, PRKEY" (the key order,
the goods being fixed), so the engine finds them through the index on TVR
instead of walking the cards' primary key from the first card: a line for a
goods made lately costs what a line for an old one costs. What the procedures
do is unchanged.
^

ExecSQL()
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TVR_LNAM_EI')) THEN
    EXECUTE STATEMENT 'CREATE INDEX TVR_LNAM_EI ON TVR (LNAM, EI)';
END
^

TransactionCommit()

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
