// Only declarations: nothing runs.
procedure Unused;
begin
  Log('never');
end;
