var
  i, total: Integer;
  s: string;
begin
  total := 0;
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then
      continue;
    if i > 7 then
      break;
    total := total + i;
  end;
  Log('odd sum ' + IntToStr(total));
  s := '';
  for i := 3 downto 1 do
    s := s + IntToStr(i);
  Log('downto ' + s);
  for i := 5 to 1 do
    Log('never');
  i := 0;
  while i < 3 do
    i := i + 1;
  Log('while ' + IntToStr(i));
  repeat
    i := i - 1;
    if i = 1 then
      break;
  until i = 0;
  Log('repeat ' + IntToStr(i));
  for i := 0 to 6 do
    case i of
      0: Log('zero');
      1, 2: Log('one or two');
      3..4: begin Log('three to four'); end;
    else
      Log('other ' + IntToStr(i));
    end;
  case 'b' of
    'a': Log('a');
    'b': Log('b');
  end;
  if False then Log('no') else if True then Log('else if');
  Log('end');
  exit;
  Log('not reached');
end.
