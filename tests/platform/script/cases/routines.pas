program Routines;

const
  Greeting = 'Olá';
  Factor = 3;

var
  counter: Integer = 100;

function Fact(N: Integer): Integer;
begin
  if N <= 1 then
    Result := 1
  else
    Result := N * Fact(N - 1);
end;

function Scale(const AValue: Double; const AFactor: Integer = Factor): Double;
begin
  Scale := AValue * AFactor;
end;

procedure Bump(var AValue: Integer; ABy: Integer = 1);
begin
  AValue := AValue + ABy;
  Inc(counter);
end;

function FirstPositive(A, B, C: Integer): Integer;
begin
  Result := -1;
  if A > 0 then Exit(A);
  if B > 0 then Exit(B);
  if C > 0 then
  begin
    Result := C;
    Exit;
  end;
end;

procedure Greet(const AName: string);
begin
  Log(Greeting + ', ' + AName + '!');
end;

var
  x: Integer;
begin
  Log(IntToStr(Fact(10)));
  Log(FloatToStr(Scale(1.5)) + ' ' + FloatToStr(Scale(1.5, 2)));
  x := 1;
  Bump(x);
  Bump(x, 10);
  Log(IntToStr(x) + ' ' + IntToStr(counter));
  Log(IntToStr(FirstPositive(0, 5, 7)) + ' ' + IntToStr(FirstPositive(0, 0, 7)) + ' ' + IntToStr(FirstPositive(0, 0, 0)));
  Greet('Maria');
  Greet('José');
end.
