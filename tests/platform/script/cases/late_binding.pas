// Methods reached through a Variant are found when the script runs.
var
  v: Variant;
  d: TDataSet;
begin
  v := XLS;
  Log(v.GetValueAsString('B', 2) + ' ' + IntToStr(v.RecordCount));
  v := odsItems;
  v.Last;
  Log(v.GetFieldValue('Code'));
  // A TDataSet variable holding an object dataset calls the object dataset's own methods.
  d := odsItems;
  d.First;
  Log(d.GetFieldValue('Code'));
  v := 5;
  v.First;
end.
