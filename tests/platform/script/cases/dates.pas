var
  d: TDateTime;
  y, m, dd: Integer;
  h, n, sec, ms: Integer;
begin
  d := EncodeDate(2024, 2, 29) + EncodeTime(10, 20, 30, 400);
  DecodeDate(d, y, m, dd);
  DecodeTime(d, h, n, sec, ms);
  Log(Format('%d-%d-%d %d:%d:%d.%d', [y, m, dd, h, n, sec, ms]));
  Log(FormatDateTime('dd/mm/yyyy hh:nn:ss', d));
  Log(DateTimeToStr(IncDay(d, 1)));
  Log(DateToStr(XLS.GetValueAsDate('E', 3)));
  if Date = EncodeDate(2024, 3, 15) then Log('today from the clock');
  if Now > Date then Log('now after midnight');
  Log(IntToStr(YearOf(d)) + ' ' + IntToStr(MonthOf(d)) + ' ' + IntToStr(DayOf(d)));
  Log(FloatToStr(EncodeDate(1899, 12, 30)) + ' ' + FloatToStr(EncodeDate(1900, 1, 1)));
end.
