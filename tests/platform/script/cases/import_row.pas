{ A typical execution script, run for every row of the sheet. }
var
  code: string;
  qty: Integer;
  price: Double;
begin
  XLS.First;
  XLS.Next; // skip the header row
  while not XLS.Eof do
  begin
    code := Trim(XLS.GetValueAsString('A'));
    if XLS.IsEmptyValue('B') then
      Log('row ' + IntToStr(XLS.RecNo) + ': no name')
    else
    begin
      qty := XLS.GetValueAsInteger('C');
      price := XLS.GetValueAsFloat('D');
      odsMaster.Insert;
      odsMaster.SetFieldValue('Code', code);
      odsMaster.SetFieldValue('Name', XLS.GetValue('B'));
      odsMaster.SetFieldValue('Qty', qty);
      odsMaster.SetFieldValue('Price', Twice(price * qty, 1));
      odsMaster.SetFieldValue('When', XLS.GetValueAsDate('E'));
      odsMaster.Post;
      Log(Format('%s %s %d %.2f %s', [code, odsMaster.GetFieldValue('Name'), qty,
        odsMaster.GetFieldValue('Price'), DateToStr(odsMaster.GetFieldValue('When'))]));
    end;
    XLS.Next;
  end;
  Log('rows ' + IntToStr(XLS.RecordCount) + ', bof ' + VarToStr(XLS.Bof) + ', value of row 1: ' + XLS.GetValue('A', 1));
  Log('time ' + TimeToStr(XLS.GetValueAsTime('E', 4)) + ', datetime ' + DateTimeToStr(XLS.GetValueAsDateTime('E', 4)));
end.

function RawRoundLike is never reached: text after the final end is not read.
