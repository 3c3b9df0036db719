var
  Preço, Descrição: Variant;
begin
  preço := XLS.GetValue('D', 2);
  DESCRIÇÃO := XLS.GetValue('B', 2);
  Log(Descrição + ' ' + FloatToStr(Preço));
end.
