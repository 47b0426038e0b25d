Comment()
Update to 4.32
Lines of temporary print documents count down from -100.
^

ExecSQL()
EXECUTE BLOCK AS
BEGIN
  IF (GEN_ID(DETAIL_BACK_PRKEY_GEN, 0) > -100) THEN
    EXECUTE STATEMENT 'SET GENERATOR DETAIL_BACK_PRKEY_GEN TO -100';
END
^

TransactionCommit()
