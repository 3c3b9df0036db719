var
  i: Integer;
  i64: Int64;
  d: Double;
  e: Extended;
  r: Real;
  s: string;
  c: Char;
  b: Boolean;
  v: Variant;
  dt: TDateTime;
  da: TDate;
  t: TTime;
  ds: TDataSet;
begin
  Log('defaults [' + IntToStr(i) + '][' + FloatToStr(d) + '][' + s + '][' + BoolToStr(b, True) + '][' + VarToStr(v) + ']['
    + FloatToStr(dt) + ']');
  i64 := 3000000000 * 3;
  e := 1 / 3;
  r := 2;
  c := 'x';
  Log(IntToStr(i64) + ' ' + FloatToStr(e) + ' ' + FloatToStr(r) + ' ' + c);
  da := EncodeDate(2024, 5, 1);
  t := EncodeTime(12, 30, 0, 0);
  dt := da + t;
  Log(DateToStr(da) + ' ' + TimeToStr(t) + ' ' + DateTimeToStr(dt));
  v := Null;
  if VarIsNull(v) then Log('null variant');
  v := Unassigned;
  if VarIsEmpty(v) then Log('empty variant');
  ds := odsItems;
  Log('typed object ' + IntToStr(ds.RecordCount));
  if Assigned(ds) then Log('assigned');
  ds := nil;
  if not Assigned(ds) then Log('nil');
end.
