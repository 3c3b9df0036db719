{ Cell texts turned into numbers as the usual run time does it under the Brazilian settings: blanks
  before an integer only, the decimal comma only, no thousands separator. }
var
  n: Integer;
  f: Double;
begin
  Log('int ' + IntToStr(StrToInt('  42')) + ' ' + IntToStr(StrToIntDef('7 ', -1)) + ' '
    + IntToStr(StrToIntDef(' -7', 0)) + ' ' + BoolToStr(TryStrToInt('7 ', n), True));
  Log('float ' + FloatToStr(StrToFloat('1,5')) + ' ' + FloatToStr(StrToFloat(' 1,5 ')) + ' '
    + FloatToStr(StrToFloatDef('1.234', -1)) + ' ' + FloatToStr(StrToFloatDef('1.234,5', -1)) + ' '
    + BoolToStr(TryStrToFloat('1.5', f), True) + ' ' + FloatToStr(StrToFloat('2,5E2')));
  try
    StrToFloat('1.234');
  except
    on E: Exception do Log(E.Message);
  end;
  try
    StrToInt('12 ');
  except
    on E: Exception do Log(E.Message);
  end;
end.
