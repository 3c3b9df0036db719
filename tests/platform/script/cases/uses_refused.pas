program Import;
uses Classes, SysUtils;
begin
end.
