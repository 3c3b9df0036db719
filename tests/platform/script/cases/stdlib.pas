var
  s: string;
  i: Integer;
  y, m, d: Integer;
begin
  Log(IntToStr(StrToInt('42') + StrToIntDef('x', 1)) + ' ' + FloatToStr(StrToFloat('1,25')) + ' ' + FormatFloat('0.000', 2));
  Log(Format('%s=%d', ['n', 5]) + ' ' + VarToStr(Null) + DateToStr(StrToDate('01/02/2024')) + ' ' + TimeToStr(StrToTime('08:09'))
    + ' ' + DateTimeToStr(StrToDateTime('01/02/2024 10:11:12')) + ' ' + FormatDateTime('yyyymmdd', EncodeDate(2024, 2, 1)));
  s := '  Hello World  ';
  s := Trim(s);
  Log(IntToStr(Length(s)) + ' ' + Copy(s, 1, 5) + ' ' + IntToStr(Pos('World', s)) + ' ' + UpperCase(s) + ' ' + LowerCase(s));
  Delete(s, 1, 6);
  Insert('Big ', s, 1);
  Log(s + '|' + TrimLeft('  a') + '|' + TrimRight('a  ') + '|' + StringReplace(s, 'Big', 'Small', []) + '|' + QuotedStr(s));
  Log(Chr(72) + IntToStr(Ord('H')));
  i := 5;
  Inc(i);
  Inc(i, 10);
  Dec(i);
  Dec(i, 2);
  Log(IntToStr(i) + ' ' + IntToStr(Abs(-3)) + ' ' + IntToStr(Round(2.6)) + ' ' + IntToStr(Trunc(2.6)) + ' ' + FloatToStr(Int(2.6))
    + ' ' + FloatToStr(Frac(2.5)));
  DecodeDate(EncodeDate(2023, 12, 25), y, m, d);
  Log(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(d));
  Log(DateToStr(Now) + ' ' + DateToStr(Date) + ' ' + TimeToStr(Time));
  if VarIsNull(Null) then Log('Null');
end.
