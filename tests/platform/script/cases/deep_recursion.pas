// Recursion as deep as a long cell needs: one call per character of a 300-character text, and a
// thousand nested calls; only the real stack limits the depth.
var
  Cell: string;

function CountDigits(const S: string; const I: Integer): Integer;
begin
  if I > Length(S) then
    Result := 0
  else if (S[I] >= '0') and (S[I] <= '9') then
    Result := 1 + CountDigits(S, I + 1)
  else
    Result := CountDigits(S, I + 1);
end;

function Depth(const N: Integer): Integer;
begin
  if N = 0 then
    Result := 0
  else
    Result := Depth(N - 1) + 1;
end;

begin
  Cell := StringOfChar('7', 100) + StringOfChar('-', 100) + StringOfChar('1', 100);
  Log(IntToStr(Length(Cell)) + ' ' + IntToStr(CountDigits(Cell, 1)));
  Log(IntToStr(Depth(1000)));
end.
