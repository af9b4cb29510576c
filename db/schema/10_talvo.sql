-- Schema TALVO: session hand-over, global configuration, IN-list scratch
-- area, company visibility and the application role's password.

-- Settings the host writes for the library ("*BDE*LANGUAGE", ...).  They
-- belong to the connection that wrote them, as with a temporary table: two
-- hosts starting together must not read or delete each other's rows.  A row
-- is keyed by the backend's process id and start time, so the rows a dead
-- session left behind never reach a later session with the same process id.
-- With the owner's rights: a session's start time is hidden from the role it
-- has switched to (talvo_user is not its login).
create function talvo.id_sessao() returns text
  language sql stable security definer
  set search_path = pg_catalog
  as $$ select pg_backend_pid() || '@' || (select backend_start from pg_stat_get_activity(pg_backend_pid())) $$;

create table talvo.talvo_session_sessao (
  sessao  text not null default talvo.id_sessao(),
  name    varchar(100),
  c_value varchar(4000),
  n_value numeric
);
create index talvo_session_sessao_name on talvo.talvo_session_sessao (sessao, name);

create view talvo.talvo_session as
  select name, c_value, n_value
    from talvo.talvo_session_sessao
   where sessao = talvo.id_sessao();

-- Global configuration: one row, one column per setting.
create table talvo.config_talvo (
  id_config_talvo    numeric primary key default 1,
  utiliza_rendimento numeric default 0
);

-- IN-list scratch area.  Each connection sees only its own rows, as with a
-- temporary table, so two stations can use the same list key at once: the
-- rows carry the backend's process id and the view filters on it.
create table talvo.clausula_in_sessao (
  sessao   integer not null default pg_backend_pid(),
  chave    integer not null,
  numero   numeric,
  data     timestamp(0),
  caracter varchar(4000)
);
create index clausula_in_sessao_chave on talvo.clausula_in_sessao (sessao, chave);

create view talvo.clausula_in as
  select chave, numero, data, caracter
    from talvo.clausula_in_sessao
   where sessao = pg_backend_pid();

-- Optional restriction of companies per database user; a user without rows
-- sees every company.
create table talvo.usuario_empresa (
  usuario        varchar(60) not null,
  codigo_empresa numeric not null,
  primary key (usuario, codigo_empresa)
);

-- Password of the application role, salted and hashed with crypt() and
-- gen_salt('bf').  Filled by the deployment; readable only through
-- talvo.confere_senha_papel.
create table talvo.papel_aplicacao (
  nome       varchar(60) primary key,
  senha_hash text not null
);
