procedure Check(AValue: Integer);
begin
  if AValue < 0 then
    raise Exception.Create('Valor negativo: ' + IntToStr(AValue));
end;

var
  i: Integer;
begin
  try
    Check(1);
    Check(-5);
    Log('not reached');
  except
    on E: Exception do
      Log('caught: ' + E.Message);
  end;
  try
    i := 1 div 0;
  except
    Log('division caught');
  end;
  try
    HostFail('host says no');
  except
    on E: Exception do Log('host error: ' + E.Message);
  end;
  try
    try
      RaiseException('inner');
    finally
      Log('finally runs');
    end;
  except
    on E: Exception do Log('outer got ' + E.Message);
  end;
  try
    try
      StrToInt('x');
    except
      Log('re-raising');
      raise;
    end;
  except
    on E: Exception do Log(E.Message);
  end;
  try
    Log('no error');
  finally
    Log('finally after success');
  end;
  for i := 1 to 3 do
    try
      if i = 2 then continue;
      Log('loop ' + IntToStr(i));
    finally
      Log('cleanup ' + IntToStr(i));
    end;
end.
