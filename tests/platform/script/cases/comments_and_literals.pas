// line comment
{ brace comment
  over lines }
(* paren-star comment { with a brace inside } *)
var s: string;
begin
  s := 'a'#13#10'b';
  Log(IntToStr(Length(s)) + ' ' + IntToStr(Ord(s[2])) + ' ' + IntToStr(Ord(s[3])));
  Log('it''s ' + #65#$42 + ' ' + IntToStr($1F) + ' ' + FloatToStr(2.5e-3)); // trailing comment
  Log('{not a comment} // nor this');
end.
