VAR Total: INTEGER;
Procedure AddTo(Const N: integer);
Begin
  total := TOTAL + n;
End;
BEGIN
  addto(2); ADDTO(3);
  xls.LAST;
  LOG('total ' + inttostr(Total) + ' recno ' + IntToStr(Xls.RecNo));
  IF tRuE THEN log('keywords');
END.
