var
  n: Integer;
  f: Double;
  d: TDateTime;
begin
  if TryStrToInt('12', n) then Log('int ' + IntToStr(n));
  if not TryStrToInt('12x', n) then Log('not an int, kept ' + IntToStr(n));
  if TryStrToFloat('3,5', f) then Log('float ' + FloatToStr(f));
  if TryStrToDate('29/02/2024', d) then Log('date ' + DateToStr(d));
  if not TryStrToDate('30/02/2024', d) then Log('not a date');
  Log(CurrToStr(StrToCurr('10,25') * 2) + ' ' + IntToStr(AnsiPos('ã', 'João')) + ' ' + BoolToStr(AnsiSameText('joão', 'JOÃO'), True)
    + ' ' + IntToStr(AnsiCompareText('a', 'B')));
end.
