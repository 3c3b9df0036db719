// "not Eof" must be logical although Eof is declared Integer.
var
  n: Integer;
begin
  odsMaster.Insert;
  odsMaster.SetFieldValue('Code', 'P1');
  odsMaster.SetFieldValue('Qty', 3);
  odsMaster.Post;
  odsMaster.Insert;
  odsMaster.SetFieldValue('Code', 'P2');
  odsMaster.SetFieldValue('Qty', '4');
  odsMaster.Post;
  Log('count ' + IntToStr(odsMaster.RecordCount));
  odsMaster.First;
  n := 0;
  while not odsMaster.Eof do
  begin
    n := n + odsMaster.GetFieldValue('Qty');
    odsMaster.Next;
  end;
  Log('sum ' + IntToStr(n));
  if odsMaster.Locate('code', 'p2') then
    Log('found at ' + IntToStr(odsMaster.RecNo));
  if not odsMaster.Locate('Code', 'P') then
    Log('no prefix match');
  odsMaster.Edit;
  odsMaster.SetFieldValue('Name', 'Second');
  odsMaster.Post;
  Log(odsMaster.GetFieldValue('Name'));
  odsMaster.First;
  odsMaster.Delete;
  Log('after delete ' + IntToStr(odsMaster.RecordCount) + ' ' + odsMaster.GetFieldValue('Code'));
  odsItems.First;
  while odsItems.Eof = False do
  begin
    Log('item ' + odsItems.GetFieldValue('Code'));
    odsItems.Next;
  end;
  odsMaster.SetFieldValue('Nope', 1);
end.
