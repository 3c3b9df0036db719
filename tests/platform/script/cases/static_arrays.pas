// Static arrays: one and more dimensions, constant bounds, items read, assigned and passed as var
// parameters, whole arrays copied by value, Low and High.
const
  N = 3;

var
  Codes: array[1..N] of Integer;
  Grid: array[0..2, 0..2] of Real;
  Names: array[-1..1] of string;
  Marks: array[1..2] of Char;
  Copy1: array[1..N] of Integer;
  v: Variant;
  i, j: Integer;
  s: string;

procedure Twice(var X: Integer);
begin
  X := X * 2;
end;

function Trace: Real;
var
  k: Integer;
begin
  Result := 0;
  for k := 0 to 2 do
    Result := Result + Grid[k, k];
end;

begin
  for i := Low(Codes) to High(Codes) do
    Codes[i] := i * 10;
  Twice(Codes[2]);
  Inc(Codes[3]);
  Log(IntToStr(Codes[1]) + ' ' + IntToStr(Codes[2]) + ' ' + IntToStr(Codes[3]) + ' ' + IntToStr(Length(Codes)));
  for i := 0 to 2 do
    for j := 0 to 2 do
      Grid[i][j] := i + j / 2;
  Grid[1, 2] := '2,5';
  Log(FloatToStr(Trace) + ' ' + FloatToStr(Grid[1, 2]) + ' ' + FloatToStr(Grid[2][0]));
  Names[-1] := 'a';
  Names[1] := 'c';
  Log('[' + Names[-1] + Names[0] + Names[1] + '] ' + IntToStr(Ord(Marks[2])));
  Copy1 := Codes;
  v := Codes;
  Codes[1] := 99;
  Log(IntToStr(Copy1[1]) + ' ' + VarToStr(v[0]) + ' ' + IntToStr(Codes[1]));
  Names[0] := 'xyz';
  Names[0][2] := 'Y';
  Log(Names[0]);
  try
    i := 4;
    Codes[i] := 1;
  except
    on E: Exception do
      Log(E.Message);
  end;
  s := 'x';
  Log(FloatToStr(Grid[3, 0]) + s);
end.
