-- Demo database user and the application role's password.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'talvo_demo') then
    create role talvo_demo login;
  end if;
end
$$;
grant talvo_user to talvo_demo;

-- Password of TALVO_USER in the demo: 'demo-role-pw'.
insert into talvo.papel_aplicacao (nome, senha_sha256)
values ('talvo_user', sha256(convert_to('demo-role-pw', 'UTF8')));
