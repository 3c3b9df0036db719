var
  total: Integer;
begin
  total := totl + 1;
end.
