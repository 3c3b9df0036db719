// Numbers written as imports write them: masks with literal text between the digits (phone, company
// and person numbers), Format with width and precision taken from the arguments, and reals in fixed
// notation down to 1E-5, also where a real becomes text by itself.
var
  s: string;
begin
  Log(FormatFloat('00000"-"000', 1310100));
  Log(FormatFloat('(00) 0000-0000', 1133224455));
  Log(FormatFloat('00"."000"."000"/"0000"-"00', 12345678000195));
  Log(FormatFloat('000"."000"."000"-"00', 1234567809) + ' ' + FormatFloat('#"-"##', 5));
  Log(FormatFloat('"R$ "#,##0.00" un"', 1234.5) + ' ' + FormatFloat('0000', 123456));
  Log(Format('[%*d] [%*.*f] [%-*s] [%0:*d]', [5, 42, 8, 2, 3.14159, 4, 'ab']));
  Log(FloatToStr(0.00005) + ' ' + FloatToStr(0.00001) + ' ' + FloatToStr(0.000001) + ' ' + FloatToStr(-0.000123));
  Log(FloatToStr(123456789012345) + ' ' + FloatToStr(1E15) + ' ' + FloatToStr(2 / 3));
  Log(Format('%g %.3g %g %.3g', [0.00005, 1234.5, 1.5E20, 12.5]));
  s := 0.00005;
  Log('auto ' + s + ' ' + VarToStr(0.25 * 0.0001));
end.
