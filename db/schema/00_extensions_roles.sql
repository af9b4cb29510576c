-- Host database stand-in: extensions, application role and schemas.
--
-- Files of this folder are applied in name order, as a superuser, to a fresh
-- database (usually a template that tests and the demo clone).
--
-- Oracle compatibility: orafce installs its functions, operators and the
-- table "dual" in the schema "oracle", which is not on the default
-- search_path.  A database-level "ALTER DATABASE ... SET search_path" is not
-- copied by CREATE DATABASE ... TEMPLATE, and "ALTER ROLE ALL SET" would
-- change every database of the cluster.  So 01_oracle_compat.sql publishes
-- what the statements use (dual, sysdate(), nvl, nvl2, decode, trunc, round,
-- add_months, to_char, to_date, ...) in schema "public", which every new
-- connection has on its default path, whatever its role.  Those objects live
-- in the database itself and therefore survive cloning.

create extension if not exists orafce;
-- crypt() and gen_salt() hash the application role's password.
create extension if not exists pgcrypto;

-- Roles are cluster-wide: create the application role only once.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'talvo_user') then
    create role talvo_user nologin;
  end if;
end
$$;

-- Host schemas.
create schema talvo;
create schema talvo_fis;
create schema talvo_ven;
create schema talvo_pec;
create schema talvo_pcp;
create schema talvo_mat;

-- Host packages: one schema per package, named after it.
create schema pkg_talvo;
create schema pkg_erro;
create schema pkg_inconsistencia_contabil;
create schema pkg_layout_exp;
create schema pkg_lote_entrada;
create schema pkg_lote_separacao;
create schema pkg_linha_producao;
create schema pkg_historico_horas_tabela_pcp;
create schema pkg_conta_corrente_lote;
create schema pkg_parametro_balanca_item;
