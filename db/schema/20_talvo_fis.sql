-- Schema TALVO_FIS: companies and accounting inconsistencies.

create table talvo_fis.empresa (
  codigo_empresa numeric primary key,
  razao_social   varchar(100),
  nome_fantasia  varchar(100),
  cnpj           varchar(20),
  sif            numeric,
  logotipo       bytea
);

-- Inconsistencies of a failed online accounting posting, listed by the
-- review screen.
create table talvo_fis.inconsistencia_contabilizacao (
  codigo_empresa numeric,
  data           timestamp(0),
  chave          varchar(100),
  especie        varchar(30),
  documento      varchar(60),
  descricao_erro varchar(4000)
);

-- Inconsistencies found by a posting that is about to fail, per connection;
-- pkg_inconsistencia_contabil.grava_inconsistencia() publishes them.
create table talvo_fis.inconsistencia_contabil_pendente (
  sessao         integer not null default pg_backend_pid(),
  codigo_empresa numeric,
  data           timestamp(0),
  chave          varchar(100),
  especie        varchar(30),
  documento      varchar(60),
  descricao_erro varchar(4000)
);
