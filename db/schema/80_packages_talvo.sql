-- Session packages of schema TALVO: current company, error texts, session
-- formats and the application role.  Package variables are session settings
-- named "<package>.<variable>".

-- Current company of the session (1 while none was set).
create function pkg_talvo.get_empresa() returns numeric
  language sql stable
  as $$ select coalesce(nullif(current_setting('pkg_talvo.empresa', true), '')::numeric, 1) $$;

create function pkg_talvo.set_empresa(p_codigo_empresa double precision) returns void
  language sql volatile
  as $$ select set_config('pkg_talvo.empresa', coalesce(p_codigo_empresa, 1)::numeric::text, false); $$;

-- Session language and formats: day-first dates, as the workstations write
-- them ("dd/mm/yyyy hh:mm:ss"), and Oracle's date format for orafce.
create function talvo.set_nls_parameters() returns void
  language plpgsql volatile
as $$
begin
  perform set_config('datestyle', 'ISO, DMY', false);
  perform set_config('intervalstyle', 'postgres', false);
  perform set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
end
$$;

-- Operator text for a raw database error message: drops the severity and
-- SQLSTATE prefixes and the detail lines, and words the common constraint
-- errors for the operator.  Anything else is returned as it came.
create function pkg_erro.mensagem_erro(p_mensagem text) returns text
  language plpgsql stable
as $$
declare
  msg text := coalesce(p_mensagem, '');
  nome text;
begin
  -- first line only; DETAIL, HINT and CONTEXT lines are technical
  msg := split_part(replace(msg, E'\r', ''), E'\n', 1);
  msg := regexp_replace(msg, '^\s*(ERROR|ERRO|FATAL|PANIC|WARNING)\s*:\s*', '', 'i');
  msg := regexp_replace(msg, '^[0-9A-Z]{5}\s*:\s*', '');
  msg := regexp_replace(msg, '^ORA-[0-9]{5}\s*:\s*', '');
  msg := btrim(msg);

  if msg ~* 'duplicate key value violates unique constraint' then
    nome := substring(msg from '"([^"]+)"');
    return 'Registro já cadastrado (' || coalesce(nome, '') || '). Por favor verifique.';
  elsif msg ~* 'violates foreign key constraint' then
    nome := substring(msg from 'constraint "([^"]+)"');
    return 'Registro relacionado a outro cadastro (' || coalesce(nome, '') || '). Por favor verifique.';
  elsif msg ~* 'null value in column' then
    nome := substring(msg from 'column "([^"]+)"');
    return 'Campo obrigatório não informado (' || coalesce(nome, '') || '). Por favor verifique.';
  elsif msg ~* 'violates check constraint' then
    nome := substring(msg from 'constraint "([^"]+)"');
    return 'Valor inválido (' || coalesce(nome, '') || '). Por favor verifique.';
  elsif msg ~* '^permission denied' then
    return 'Usuário sem permissão para esta operação. Por favor verifique.';
  elsif msg ~* 'value too long for type' then
    return 'Valor maior que o tamanho permitido. Por favor verifique.';
  elsif msg ~* 'division by zero' then
    return 'Divisão por zero. Por favor verifique.';
  elsif msg ~* '(server closed the connection|could not connect|connection to server|no connection to the server)' then
    return 'Conexão com o banco de dados perdida. Por favor verifique.';
  end if;
  return msg;
end
$$;

-- Password check of an application role; runs with the owner's rights so that
-- the hashes stay unreadable to the connecting roles.  crypt() reads the salt
-- and cost from the stored hash.
create function talvo.confere_senha_papel(p_nome text, p_senha text) returns boolean
  language sql stable security definer
  set search_path = pg_catalog
as $$
  select exists (select 1 from talvo.papel_aplicacao p
                  where p.nome = lower(p_nome)
                    and p.senha_hash = public.crypt(coalesce(p_senha, ''), p.senha_hash))
$$;

-- Stand-in of "SET ROLE TALVO_USER IDENTIFIED BY <password>": PostgreSQL roles
-- have no password, so the password is checked against the stored hash and
-- the role is then set for the rest of the session.
create function talvo.ativar_papel_aplicacao(senha text) returns void
  language plpgsql volatile
as $$
begin
  if not talvo.confere_senha_papel('talvo_user', senha) then
    raise exception 'Senha do papel TALVO_USER inválida';
  end if;
  execute 'set role talvo_user';
end
$$;

-- Revision of this schema, checked by `talvo-host --check` against the one the
-- station library works with; raised with every change that an older station
-- or an older database could not work with (2: salted role password hash;
-- 3: the box's identity on the production log).
create function talvo.versao_esquema() returns integer
  language sql immutable
as $$ select 3 $$;
