-- Companies the connected database user may work with: all of them, unless
-- talvo.usuario_empresa restricts the user.
create view talvo.empresas_permitidas as
  select e.codigo_empresa, e.razao_social
    from talvo_fis.empresa e
   where not exists (select 1 from talvo.usuario_empresa u where u.usuario = session_user)
      or exists (select 1 from talvo.usuario_empresa u
                  where u.usuario = session_user and u.codigo_empresa = e.codigo_empresa);
