Comment()
Update to 4.08
Goods added before 4.04 are neither services nor allowed below zero.
^

ExecSQL()
UPDATE TVR SET USLUG = 0 WHERE USLUG IS NULL
^

ExecSQL()
UPDATE TVR SET MINUS = 0 WHERE MINUS IS NULL
^

TransactionCommit()
