-- Demo database user and the application role's password.

-- The station login inherits nothing: its application rights exist only once
-- it activates talvo_user with the role password.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'talvo_demo') then
    create role talvo_demo login noinherit;
  else
    alter role talvo_demo noinherit;
  end if;
end
$$;
grant talvo_user to talvo_demo;
grant execute on function talvo.confere_senha_papel(text, text) to talvo_demo;
grant execute on function talvo.ativar_papel_aplicacao(text) to talvo_demo;

-- Password of TALVO_USER in the demo: 'demo-role-pw'.
insert into talvo.papel_aplicacao (nome, senha_hash)
values ('talvo_user', crypt('demo-role-pw', gen_salt('bf')));
