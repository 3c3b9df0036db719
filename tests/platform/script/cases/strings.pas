var
  s, r: string;
  i: Integer;
  a, b: Variant;
begin
  s := 'abcdef';
  r := '';
  for i := Length(s) downto 1 do
    r := r + s[i];
  Log(r);
  s[1] := 'X';
  Log(s);
  Delete(s, 2, 2);
  Log(s);
  Insert('--', s, 2);
  Log(s);
  Log(UpperCase(Copy(s, 3, 100)) + ' ' + IntToStr(Pos('e', s)));
  Log(StringReplace('1.234,56', '.', '', [rfReplaceAll]));
  a := 1; b := 'two';
  Swap(a, b);
  Log(VarToStr(a) + ' ' + VarToStr(b));
  Log(Format('%3d|%-4s|%s', [5, 'ab', 'c']));
  Log(IntToHex(255, 4) + ' ' + StringOfChar('*', 3) + ' ' + LeftStr('abc', 2) + RightStr('abc', 2));
  if SameText('Ação', 'AÇÃO') then Log('same text');
end.
