function Ratio(A, B: Integer): Integer;
begin
  Log('dividing');
  Result := A div B;
end;

begin
  Log(IntToStr(Ratio(6, 3)));
  Log(IntToStr(Ratio(1, 0)));
end.
