begin
  Log('row checked');
  raise Exception.Create('Linha inválida: código vazio');
end.
