var
  code: string;
begin
  with odsMaster do
  begin
    Insert;
    SetFieldValue('Code', 'W1');
    Post;
  end;
  with XLS, odsMaster do
  begin
    Last;  // the innermost object wins: odsMaster
    code := GetFieldValue('Code');
    Log(code + ' ' + IntToStr(RecordCount) + ' ' + GetValueAsString('A', 2));
  end;
  Log(IntToStr(XLS.RecNo));
end.
