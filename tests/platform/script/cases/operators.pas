var
  i: Integer;
  b: Boolean;
  s: string;
  v: Variant;
begin
  Log(IntToStr(7 + 2) + ' ' + IntToStr(7 - 2) + ' ' + IntToStr(7 * 2) + ' ' + FloatToStr(7 / 2) + ' '
    + IntToStr(7 div 2) + ' ' + IntToStr(7 mod 2) + ' ' + IntToStr(-7) + ' ' + IntToStr(-(2 + 3)));
  b := (1 < 2) and (2 <= 2) and (3 > 2) and (3 >= 3) and (1 = 1) and (1 <> 2);
  Log('comparisons ' + BoolToStr(b, True));
  b := not (True and False) or False xor True; // (True or False) xor True
  Log('logic ' + BoolToStr(b, True));
  Log('bits ' + IntToStr(6 and 3) + ' ' + IntToStr(6 or 3) + ' ' + IntToStr(6 xor 3) + ' ' + IntToStr(not 6) + ' '
    + IntToStr(1 shl 3) + ' ' + IntToStr(16 shr 2));
  // Short-circuit: the right side is not evaluated when the left decides.
  i := 0;
  if (i <> 0) and (10 div i > 1) then Log('never');
  if (i = 0) or (10 div i > 1) then Log('short-circuit');
  s := 'Pascal';
  Log(s[1] + s[Length(s)]);
  if s[2] in ['a', 'e', 'i', 'o', 'u'] then Log('vowel');
  for i := 1 to 12 do
    if i in [2, 4..5, 10] then
      Log('in set ' + IntToStr(i));
  v := True;
  Log('not variant boolean ' + VarToStr(not v));
  v := 5;
  Log('not variant integer ' + VarToStr(not v));
  Log(VarToStr((2 + 3) * 4 - 6 / 3));
end.
