// Typed variables start at the zero value of their type, globals and locals alike; a Char is #0.
var
  c: Char;
  s: string;
  i: Integer;
  r: Double;
  b: Boolean;
  d: TDateTime;
  v: Variant;

procedure Locals;
var
  lc: Char;
  ls: string;
begin
  Log('local ' + IntToStr(Ord(lc)) + ' ' + IntToStr(Length(ls)));
end;

begin
  Log(IntToStr(Ord(c)) + ' ' + IntToStr(Length(s)) + ' ' + IntToStr(i) + ' ' + FloatToStr(r) + ' '
    + BoolToStr(b, True) + ' ' + FloatToStr(d) + ' ' + BoolToStr(VarIsEmpty(v), True));
  Locals;
  Log(IntToStr(Length('a' + c)) + ' ' + BoolToStr(c = #0, True));
end.
