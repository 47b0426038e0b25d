Comment()
Update to 3.15
The buyer of cashier receipts gets its name.
^

ExecSQL()
UPDATE PARTS SET LNAM = 'Покупка за наличные (чеки)' WHERE PRKEY = -2
^

TransactionCommit()
