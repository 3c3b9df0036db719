// Routines declared inside routines: they read and write the parameters and locals of the routines
// around them, call themselves and each other, and nest more than one level.
var
  Total: Integer;

function Digits(const ACell: string): string;
var
  i: Integer;

  function IsDigit(const C: string): Boolean;
  begin
    Result := (C >= '0') and (C <= '9');
  end;

  procedure Take;
  begin
    if IsDigit(ACell[i]) then
      Result := Result + ACell[i];
  end;

begin
  Result := '';
  for i := 1 to Length(ACell) do
    Take;
end;

procedure Count(var ACounter: Integer; const AStep: Integer);
var
  Calls: Integer;

  procedure Bump(const N: Integer);

    procedure Deeper;
    begin
      ACounter := ACounter + AStep;
      Calls := Calls + 1;
    end;

  begin
    if N > 0 then
    begin
      Deeper;
      Bump(N - 1);
    end;
  end;

begin
  Calls := 0;
  Bump(3);
  Log('calls ' + IntToStr(Calls));
end;

function Sum(const N: Integer): Integer;

  procedure Add(const K: Integer);
  begin
    if K = 0 then
      Exit;
    Sum := Result + K;
    Add(K - 1);
  end;

begin
  Sum := 0;
  Add(N);
end;

// The nested routine sees the frame of the call that declared it, also in recursion.
function Fact(const N: Integer): Integer;

  function Lower: Integer;
  begin
    if N <= 1 then
      Result := 1
    else
      Result := Fact(N - 1);
  end;

begin
  Result := N * Lower;
end;

begin
  Log(Digits('(11) 3322-4455'));
  Total := 10;
  Count(Total, 5);
  Log('total ' + IntToStr(Total));
  Log('sum ' + IntToStr(Sum(4)) + ' fact ' + IntToStr(Fact(5)));
end.
