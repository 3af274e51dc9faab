// Mesmo texto SQL, mesmos resultados no SQLite e no PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "fixtures/Bancos.h"
#include "host/ClientDataSet.h"
#include "base/Erros.h"
#include "base/MensagemErro.h"
#include "host/Nutildb.h"
#include "host/RastroSQL.h"
#include "host/SQLParams.h"

namespace {

// Linhas do dataset como texto (VarToStr), para comparar com a tabela esperada.
std::vector<std::vector<std::string>> Linhas(TDataSet& ds) {
  std::vector<std::vector<std::string>> r;
  for (; !ds.Eof(); ds.Next()) {
    std::vector<std::string> l;
    for (int i = 0; i < ds.FieldCount(); ++i) l.push_back(ds.Fields(i).IsNull() ? "<nulo>" : ds.Fields(i).AsString());
    r.push_back(l);
  }
  return r;
}

std::string Minusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

class BancoCruzado : public TBancoTeste {
 protected:
  void CriarMovimento() {
    Banco().ExecutarScript("CREATE TABLE MOV (ID INTEGER NOT NULL PRIMARY KEY, G INTEGER, NOME VARCHAR(40), VALOR " +
                           TipoValor() + ", QTD " + TipoQuantidade() + ", DATA " + TipoData() + ")");
    const std::tuple<int64_t, int64_t, const char*, double, double, TDateTime> linhas[] = {  // ID, G, NOME, VALOR, QTD, DATA
        {1, 1, "ALFA", 10.10, 0.335, EncodeDate(2024, 1, 1)},  {2, 1, "BETA", 20.20, 0.335, EncodeDate(2024, 1, 15)},
        {3, 1, "GAMA", 0.10, 0.335, EncodeDate(2024, 1, 31)},  {4, 2, "DELTA", 0.20, 2.675, EncodeDate(2024, 2, 1)},
        {5, 3, ":NOME", -2.35, -2.675, EncodeDate(2024, 2, 29)}, {6, 4, "O'BRIEN", 2.35, 1.0049, EncodeDate(2023, 12, 31)},
        {7, 5, "EPSILON", 1000.50, 0.125, EncodeDate(2024, 3, 1)},
    };
    for (const auto& [id, g, nome, valor, qtd, data] : linhas)
      Banco().Executar("INSERT INTO MOV (ID, G, NOME, VALOR, QTD, DATA) VALUES (:ID, :G, :NOME, :VALOR, :QTD, :DATA)",
                       {id, g, std::string(nome), valor, qtd, VarDate(data)});
    Banco().Executar("INSERT INTO MOV (ID, G) VALUES (:ID, :G)", {int64_t{8}, int64_t{6}});
  }
};

TEST_P(BancoCruzado, ParametrosNomeadosDaoAsMesmasLinhas) {
  CriarMovimento();
  const std::tuple<std::string, TParams, std::vector<std::vector<std::string>>> casos[] = {  // SQL, valores, linhas
      // nome usado duas vezes, ":NOME" dentro de literal e comentários com :NAO
      {"SELECT ID, NOME, ':NOME' AS LIT FROM MOV WHERE ID >= :MIN /* :NAO */ AND (ID <= :max OR ID = :Min) -- :NAO\n"
       " AND NOME <> ':NOME' ORDER BY ID",
       {int64_t{2}, int64_t{4}},
       {{"2", "BETA", ":NOME"}, {"3", "GAMA", ":NOME"}, {"4", "DELTA", ":NOME"}}},
      {"SELECT ID FROM MOV WHERE NOME = :NOME ORDER BY ID", {std::string(":NOME")}, {{"5"}}},
      {"SELECT ID FROM MOV WHERE NOME = :N OR NOME = :N ORDER BY ID", {std::string("O'BRIEN")}, {{"6"}}},
      {"SELECT ID, DATA FROM MOV WHERE DATA BETWEEN :INI AND :FIM ORDER BY DATA DESC",
       {VarDate(EncodeDate(2024, 1, 15)), VarDate(EncodeDate(2024, 2, 29))},
       {{"5", "2024-02-29"}, {"4", "2024-02-01"}, {"3", "2024-01-31"}, {"2", "2024-01-15"}}},
      {"SELECT ID FROM MOV WHERE VALOR > :V ORDER BY ID", {20.0}, {{"2"}, {"7"}}},
  };
  for (const auto& [sql, valores, esperado] : casos) {
    EXPECT_EQ(Linhas(*Nutildb::ExecutarSQL(sql, valores)), esperado) << sql;
    // o mesmo resultado carregado em memória
    auto cds = Nutildb::ExecutarSQL(sql, valores, true);
    ASSERT_NE(dynamic_cast<TnClientDataSet*>(cds.get()), nullptr);
    EXPECT_EQ(Linhas(*cds), esperado) << sql;
  }
}

TEST_P(BancoCruzado, SomasComCastNumericArredondamComoNoServidor) {
  CriarMovimento();
  auto ds = Nutildb::ExecutarSQL(
      "SELECT G, CAST(SUM(QTD) AS NUMERIC(14,2)) AS Q2, CAST(SUM(VALOR * 50 / 100) AS NUMERIC(14, 2)) AS METADE, "
      "SUM(VALOR) AS TOTAL, CAST(SUM(QTD) AS NUMERIC(18,1)) AS Q1 FROM MOV GROUP BY G ORDER BY G");
  const std::vector<std::vector<std::string>> esperado = {
      // 3 x 0.335 = 1.005 -> 1.01; 30.40 / 2 = 15.20; 10.10+20.20+0.10 soma exata 30.4
      {"1", "1.01", "15.2", "30.4", "1"},
      {"2", "2.68", "0.1", "0.2", "2.7"},           // 2.675 -> 2.68
      {"3", "-2.68", "-1.18", "-2.35", "-2.7"},     // -2.675 -> -2.68; -1.175 -> -1.18
      {"4", "1", "1.18", "2.35", "1"},              // 1.0049 -> 1.00; 1.175 -> 1.18
      {"5", "0.13", "500.25", "1000.5", "0.1"},     // 0.125 -> 0.13
      {"6", "<nulo>", "<nulo>", "<nulo>", "<nulo>"},  // só nulos: SUM nula
  };
  EXPECT_EQ(Linhas(*ds), esperado);

  // SUM exata: 0.1 + 0.2 = 0.3 como no servidor; inteiros continuam inteiros; vazio é nulo
  auto s = Nutildb::ExecutarSQL("SELECT SUM(VALOR) AS S, SUM(ID) AS I, COUNT(*) AS N FROM MOV WHERE ID IN (3, 4)");
  EXPECT_EQ(s->FieldByName("S").AsFloat(), 0.3);
  EXPECT_TRUE(std::holds_alternative<double>(s->FieldByName("S").Value()));  // NUMERIC do servidor vira número
  EXPECT_TRUE(std::holds_alternative<int64_t>(s->FieldByName("I").Value()));
  EXPECT_EQ(s->FieldByName("I").AsInteger(), 7);
  auto v = Nutildb::ExecutarSQL("SELECT SUM(VALOR) AS S, SUM(ID) AS I FROM MOV WHERE ID > 100");
  EXPECT_TRUE(v->FieldByName("S").IsNull());
  EXPECT_TRUE(v->FieldByName("I").IsNull());
}

TEST_P(BancoCruzado, ErrosClarosSemDeixarNadaAberto) {
  CriarMovimento();
  // erro de SQL: mensagem do banco + início do texto
  const std::string m = MensagemDe<EPisco>([] { Nutildb::ExecutarSQL("SELECT * FROM TABELA_INEXISTENTE WHERE X = 1"); });
  EXPECT_NE(Minusculas(m).find("tabela_inexistente"), std::string::npos) << m;
  EXPECT_NE(m.find("Erro no banco de dados"), std::string::npos) << m;
  EXPECT_NE(m.find("SQL: SELECT * FROM TABELA_INEXISTENTE WHERE X = 1"), std::string::npos) << m;
  EXPECT_THROW(Banco().Executar("INSERT INTO MOV (ID) VALUES (1)"), EBancoDados);  // chave duplicada
  auto mov = Nutildb::ExecutarSQL("SELECT ID, DATA FROM MOV WHERE ID = 4");
  EXPECT_EQ(mov->FieldByName("data").AsDateTime(), EncodeDate(2024, 2, 1));  // nome sem distinção de maiúsculas
  EXPECT_EQ(MensagemDe<EPisco>([&] { mov->FieldByName("NAOEXISTE"); }), "Campo não encontrado: NAOEXISTE");

  // quantidade de parâmetros
  const std::string p = MensagemDe<EPisco>([] { Nutildb::ExecutarSQL("SELECT ID FROM MOV WHERE ID = :A OR G = :B", {int64_t{1}}); });
  EXPECT_NE(p.find("espera 2 (:A, :B) e foram informados 1"), std::string::npos) << p;

  // a conexão continua utilizável, também com um dataset aberto durante o erro
  auto aberto = Nutildb::ExecutarSQL("SELECT ID FROM MOV ORDER BY ID", {}, false, true, 2);
  EXPECT_THROW(Banco().Executar("UPDATE MOV SET ID = 'x' || :V", {std::string("abc")}), EBancoDados);
  Banco().Executar("UPDATE MOV SET NOME = :N WHERE ID = :ID", {std::string("NOVO"), int64_t{8}});
  std::vector<std::vector<std::string>> ids;
  for (int i = 1; i <= 8; ++i) ids.push_back({std::to_string(i)});
  EXPECT_EQ(Linhas(*aberto), ids);
  auto depois = Nutildb::ExecutarSQL("SELECT NOME FROM MOV WHERE ID = 8");
  EXPECT_EQ(depois->FieldByName("NOME").AsString(), "NOVO");
}

TEST_P(BancoCruzado, FluxoPermiteOutrosComandosNaMesmaConexao) {
  Banco().ExecutarScript("CREATE TABLE LOG (N INTEGER)");
  const std::string gerador =
      "WITH RECURSIVE G(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM G WHERE N < :TOTAL) SELECT N FROM G";
  int progresso = 0;
  auto ds = Nutildb::ExecutarSQL(gerador, {int64_t{5000}}, false, true, 100);
  ds->DoIncProgresso = [&](TDataSet&) { ++progresso; };
  int64_t soma = 0, linhas = 0;
  for (; !ds->Eof(); ds->Next()) {
    soma += ds->FieldByName("N").AsInteger();
    ++linhas;
    if (linhas % 1000 == 0) {
      Banco().Executar("INSERT INTO LOG (N) VALUES (:N)", {linhas});
      auto outro = Nutildb::ExecutarSQL(gerador, {int64_t{3}});
      EXPECT_EQ(Linhas(*outro).size(), 3u);
    }
  }
  EXPECT_EQ(linhas, 5000);
  EXPECT_EQ(soma, 5000LL * 5001 / 2);
  EXPECT_EQ(progresso, 4999);  // a primeira linha chega antes de o evento ser ligado
  EXPECT_EQ(ds->RecNo(), 5000);
  Nutildb::DestruirSQL(ds);
  EXPECT_EQ(ds, nullptr);
  // as inclusões feitas durante o fluxo ficaram gravadas (vistas por outra conexão)
  auto outra = NovaConexao();
  auto log = outra->Abrir("SELECT COUNT(*) AS N FROM LOG");
  EXPECT_EQ(log->FieldByName("N").AsInteger(), 5);
}

TEST_P(BancoCruzado, RefreshReexecutaNoMesmoObjeto) {
  CriarMovimento();
  const std::string sql = "SELECT ID, NOME FROM MOV WHERE G = :G ORDER BY ID";
  for (bool cliente : {false, true}) {
    auto ds = Nutildb::ExecutarSQL(sql, {int64_t{1}}, cliente);
    TField* campo = &ds->FieldByName("NOME");
    EXPECT_EQ(Linhas(*ds).size(), 3u);
    Nutildb::RefreshSQL(*ds, {int64_t{2}});
    EXPECT_EQ(campo, &ds->FieldByName("NOME"));  // mapas de linha continuam válidos
    EXPECT_EQ(campo->AsString(), "DELTA");
    EXPECT_THROW(Nutildb::RefreshSQL(*ds, {}), EBancoDados);
  }
}

// Confirmar grava de fato (outra conexão vê) e Desfazer desfaz só a transação, com datasets
// abertos antes e durante ela; os abertos antes continuam até a última linha.
TEST_P(BancoCruzado, ConfirmarEDesfazerComDatasetsAbertos) {
  Banco().ExecutarScript("CREATE TABLE T (N INTEGER)");
  Banco().ExecutarScript("CREATE TABLE W (N INTEGER)");
  for (int64_t i = 1; i <= 10; ++i) Banco().Executar("INSERT INTO T (N) VALUES (:N)", {i});
  auto outra = NovaConexao();
  auto gravados = [&] {
    std::vector<int64_t> r;
    for (auto ds = outra->Abrir("SELECT N FROM W ORDER BY N"); !ds->Eof(); ds->Next()) r.push_back(ds->Fields(0).AsInteger());
    return r;
  };
  auto ler = [](TDataSet& ds, size_t n) {
    std::vector<int64_t> r;
    for (; !ds.Eof() && r.size() < n; ds.Next()) r.push_back(ds.FieldByName("N").AsInteger());
    return r;
  };
  using V = std::vector<int64_t>;
  const std::string sql = "SELECT N FROM T ORDER BY N";
  // lotes de 3: os cursores ficam abertos no servidor durante as transações
  auto antes = Banco().AbrirLote(sql, {}, 3);
  EXPECT_EQ(ler(*antes, 2), (V{1, 2}));
  Banco().IniciarTransacao();
  EXPECT_TRUE(Banco().EmTransacao());
  Banco().Executar("INSERT INTO W (N) VALUES (1)");
  auto durante = Banco().AbrirLote(sql, {}, 3);
  Banco().Confirmar();
  EXPECT_EQ(gravados(), (V{1}));
  EXPECT_EQ(ler(*durante, 4), (V{1, 2, 3, 4}));

  Banco().IniciarTransacao();
  Banco().Executar("INSERT INTO W (N) VALUES (2)");
  auto desfeito = Banco().AbrirLote(sql, {}, 3);
  EXPECT_EQ(ler(*desfeito, 1), (V{1}));
  Banco().Desfazer();
  EXPECT_EQ(gravados(), (V{1}));
  if (EhPostgreSQL()) {
    // o cursor aberto na transação desfeita não existe mais: erro claro, conexão intacta
    const std::string m = MensagemDe<EPisco>([&] { ler(*desfeito, 10); });
    EXPECT_NE(m.find("Consulta interrompida"), std::string::npos) << m;
  }
  desfeito->Close();
  desfeito.reset();

  // transação começada com um cursor novo aberto (ainda não confirmado nenhuma vez)
  auto novo = Banco().AbrirLote(sql, {}, 3);
  EXPECT_EQ(ler(*novo, 1), (V{1}));
  Banco().IniciarTransacao();
  Banco().Executar("INSERT INTO W (N) VALUES (3)");
  Banco().Desfazer();
  Banco().IniciarTransacao();
  Banco().Executar("INSERT INTO W (N) VALUES (4)");
  Banco().Confirmar();
  EXPECT_EQ(gravados(), (V{1, 4}));
  // fora de transação, com datasets abertos, cada comando é gravado na hora
  auto aberto = Banco().AbrirLote(sql, {}, 3);
  EXPECT_EQ(ler(*aberto, 1), (V{1}));
  Banco().Executar("INSERT INTO W (N) VALUES (5)");
  EXPECT_EQ(gravados(), (V{1, 4, 5}));
  EXPECT_EQ(ler(*aberto, 20), (V{2, 3, 4, 5, 6, 7, 8, 9, 10}));

  EXPECT_EQ(ler(*antes, 20), (V{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ler(*durante, 20), (V{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ler(*novo, 20), (V{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  antes.reset();
  durante.reset();
  novo.reset();
  EXPECT_FALSE(Banco().EmTransacao());
  Banco().Executar("INSERT INTO W (N) VALUES (6)");
  EXPECT_EQ(gravados(), (V{1, 4, 5, 6}));
}

// Rastro das consultas (--rastro-sql): uma entrada por consulta emitida, com os valores nos
// nomes certos, as linhas de fato lidas e cada reexecução à parte.
TEST_P(BancoCruzado, RastroComValoresPorNomeLinhasLidasEReexecucoes) {
  Banco().ExecutarScript("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20), DATA " + TipoData() + ")");
  TRastroSQL rastro;
  Banco().DefinirRastro(&rastro);
  Banco().Executar("INSERT INTO T (ID, NOME, DATA) VALUES (1, 'a', '2024-01-05'), (2, 'b', '2024-01-06'), "
                   "(3, 'c', '2024-02-01')");
  {
    // Lida só até a segunda linha: o rastro conta o que foi lido, não o que havia.
    auto ds = Banco().Abrir("SELECT ID FROM T WHERE DATA BETWEEN :INI AND :FIM AND ID > :MIN OR ID = :MIN ORDER BY ID",
                            {VarDate(EncodeDate(2024, 1, 1)), VarDate(EncodeDate(2024, 12, 31)), TVariant{int64_t{0}}});
    ds->Next();
    // Reexecutada com outro valor e lida até o fim: outra entrada, com as suas linhas.
    ds->Reexecutar({VarDate(EncodeDate(2024, 1, 1)), VarDate(EncodeDate(2024, 1, 31)), TVariant{int64_t{1}}});
    while (!ds->Eof()) ds->Next();
  }
  Banco().DefinirRastro(nullptr);
  Banco().Executar("DELETE FROM T");  // fora do rastro

  std::istringstream linhas(rastro.ComoLinhasJson());
  std::vector<nlohmann::json> js;
  for (std::string l; std::getline(linhas, l);) js.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(js.size(), 3u);
  // afetadas pelo INSERT; lidas (2 de 3); ID 1 (pelo OR) e ID 2 de janeiro
  EXPECT_EQ((std::vector<int>{js[0]["linhas"], js[1]["linhas"], js[2]["linhas"]}), (std::vector<int>{3, 2, 2}));
  EXPECT_EQ(js[2]["parametros"], nlohmann::json::parse(R"({"INI":"2024-01-01","FIM":"2024-01-31","MIN":1})"));

  const auto arquivo = std::filesystem::temp_directory_path() / ("pisco-rastro-" + std::to_string(::getpid()) + ".jsonl");
  rastro.Gravar(arquivo.string());
  std::ifstream f(arquivo);
  std::stringstream lido;
  lido << f.rdbuf();
  EXPECT_EQ(lido.str(), rastro.ComoLinhasJson());
  EXPECT_FALSE(std::filesystem::exists(arquivo.string() + ".tmp-pisco"));
  std::filesystem::remove(arquivo);
}

PISCO_INSTANCIAR_BANCOS(BancoCruzado);

// ---- texto de conexão ----

TEST(Conexao, TextosInvalidosDaoErroClaro) {
  const std::pair<std::string, std::string> casos[] = {  // texto, trecho da mensagem
      {"", "Texto de conexão vazio"},
      {"   ", "Texto de conexão vazio"},
      {"mysql://u@h/b", "esquema \"mysql\" não suportado"},
      {"postgresql://u@h:5432/b?opcao_que_nao_existe=1", "Texto de conexão PostgreSQL inválido"},
      {"postgresql://[::1/b", "Texto de conexão PostgreSQL inválido"},
      {"postgres:/u@h/b", "esperado postgresql://usuario@host/base"},
      {"arquivo\n.db", "caracteres de controle"},
  };
  for (const auto& [texto, trecho] : casos) {
    const std::string m = MensagemDe<EPisco>([&] { TDatabase::Conectar(texto); });
    EXPECT_NE(m.find(trecho), std::string::npos) << "\"" << texto << "\" deu: " << m;
  }
}

TEST(Conexao, ArquivoSQLiteInexistenteNaoECriado) {
  const std::string pasta = testing::TempDir() + "pisco-conexao-" + std::to_string(getpid());
  std::filesystem::create_directories(pasta);
  const std::string caminho = pasta + "/nao-existe.db";
  // arquivo inexistente: o teste da linha de comando; aqui, pasta inexistente
  EXPECT_THROW(TDatabase::Conectar(pasta + "/sub/x.db"), EBancoDados);
  EXPECT_FALSE(std::filesystem::exists(pasta + "/sub"));
  // arquivo que não é banco
  const std::string lixo = pasta + "/lixo.db";
  { std::ofstream(lixo) << "isto não é um banco SQLite, apenas texto comum para o teste de abertura"; }
  const std::string m = MensagemDe<EPisco>([&] { TDatabase::Conectar(lixo); });
  EXPECT_NE(m.find("não é um banco SQLite válido"), std::string::npos) << m;
  // maCriar cria
  { auto b = TDatabase::Conectar(caminho, TModoAbertura::maCriar); }
  EXPECT_TRUE(std::filesystem::exists(caminho));
  std::filesystem::remove_all(pasta);
}

TEST(Conexao, ServidorInalcancavelDaErroSemSenha) {
  const std::string m = MensagemDe<EPisco>([] { TDatabase::Conectar("postgresql://fulano:segredo@127.0.0.1:1/base?connect_timeout=2"); });
  EXPECT_NE(m.find("Não foi possível conectar ao PostgreSQL em fulano@127.0.0.1:1/base"), std::string::npos) << m;
  EXPECT_EQ(m.find("segredo"), std::string::npos) << m;
}

TEST(Conexao, ErroNoMeioDoFluxoSQLiteLiberaATravaDeLeitura) {
  const std::string pasta = testing::TempDir() + "pisco-trava-" + std::to_string(getpid());
  std::filesystem::create_directories(pasta);
  const std::string caminho = pasta + "/t.db";
  auto leitor = TDatabase::Conectar(caminho, TModoAbertura::maCriar);
  leitor->ExecutarScript("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (1), (2), (3)");
  // a segunda linha estoura no passo, não na abertura (sem ORDER BY: nada é calculado antes)
  auto ds = leitor->Abrir("SELECT CASE WHEN N = 2 THEN abs(N - 2 - 9223372036854775807 - 1) ELSE N END AS V FROM T");
  EXPECT_EQ(ds->FieldByName("V").AsInteger(), 1);
  EXPECT_THROW(ds->Next(), EBancoDados);
  // com o dataset ainda vivo, outra conexão grava sem esperar pela trava de leitura
  auto escritor = TDatabase::Conectar(caminho);
  escritor->ExecutarScript("PRAGMA busy_timeout = 0");
  EXPECT_NO_THROW(escritor->Executar("INSERT INTO T VALUES (4)"));
  ds.reset();
  std::filesystem::remove_all(pasta);
}

// ---- parâmetros e CAST sem banco ----

// Literais, comentários e nomes repetidos vão aos dois bancos em BancoCruzado; aqui, as bordas.
TEST(SQLParams, NomesDistintosNaOrdemDaPrimeiraOcorrencia) {
  // texto, nomes, texto no SQLite e no PostgreSQL
  const std::tuple<std::string, std::vector<std::string>, std::string, std::string> casos[] = {
      {"SELECT \":NAO\" FROM T WHERE A=:A", {"A"}, "SELECT \":NAO\" FROM T WHERE A=?1", "SELECT \":NAO\" FROM T WHERE A=$1"},
      {"SELECT X::numeric, :P::int", {"P"}, "SELECT X::numeric, ?1::int", "SELECT X::numeric, $1::int"},
      {"A = :_P1 AND B = :p_2x", {"_P1", "P_2X"}, "A = ?1 AND B = ?2", "A = $1 AND B = $2"},
      {"TIME '10:30' AND :1 AND : A", {}, "TIME '10:30' AND :1 AND : A", "TIME '10:30' AND :1 AND : A"},
      {"X = 'sem fim :NAO", {}, "X = 'sem fim :NAO", "X = 'sem fim :NAO"},
      {"/* sem fim :NAO", {}, "/* sem fim :NAO", "/* sem fim :NAO"},
      {":A:B", {"A", "B"}, "?1?2", "$1$2"},
  };
  for (const auto& [sql, nomes, sqlite, pg] : casos) {
    const auto a = AnalisarParametros(sql);
    EXPECT_EQ(a.Nomes, nomes) << sql;
    EXPECT_EQ(TrocarParametros(sql, a, TDialeto::dSQLite), sqlite) << sql;
    EXPECT_EQ(TrocarParametros(sql, a, TDialeto::dPostgreSQL), pg) << sql;
  }
}

TEST(SQLParams, CastNumericViraArredondamentoNoSQLite) {
  const std::pair<std::string, std::string> casos[] = {
      {"CAST(X AS DECIMAL(18,7))", "PISCO_NUMERIC(X , 7)"},
      {"CAST(X AS NUMERIC(10))", "PISCO_NUMERIC(X , 0)"},
      {"CAST(CAST(A AS NUMERIC(18,4)) * 2 AS NUMERIC(14,2))", "PISCO_NUMERIC(PISCO_NUMERIC(A , 4) * 2 , 2)"},
      {"CAST(X AS INTEGER)", "CAST(X AS INTEGER)"},
      {"CAST(X AS NUMERIC)", "CAST(X AS NUMERIC)"},
      {"CAST(CAST(A AS NUMERIC(5,1)) AS TEXT)", "CAST(PISCO_NUMERIC(A , 1) AS TEXT)"},
      {"SELECT 'CAST(X AS NUMERIC(14,2))' FROM T", "SELECT 'CAST(X AS NUMERIC(14,2))' FROM T"},
      {"BROADCAST(X AS NUMERIC(14,2))", "BROADCAST(X AS NUMERIC(14,2))"},
      {"CAST(F(X, ')') AS NUMERIC(14,2))", "PISCO_NUMERIC(F(X, ')') , 2)"},
      {"CAST(X AS NUMERIC(14,2)", "CAST(X AS NUMERIC(14,2)"},
      {"CAST(A:AS NUMERIC(5))", "CAST(A:AS NUMERIC(5))"},  // :AS é parâmetro, não palavra do CAST
      {"CAST(A::TEXT AS NUMERIC(5))", "PISCO_NUMERIC(A::TEXT , 0)"},
  };
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(AdaptarCastNumeric(entrada), saida) << entrada;
}

TEST(SQLParams, SeparadoresEComentariosForaDeLiterais) {
  const std::pair<std::string, bool> casos[] = {{"A = 1 AND B = 'x'", false}, {"A = 'a;b' AND C = '--'", false}, {"A = 1; DROP TABLE X", true},
                        {"A = 1 -- resto", true},      {"A = 1 /* x */", true},             {"A = 'sem fim", true},
                        {"A = 'it''s'", false},        {"", false}};
  for (const auto& [texto, tem] : casos) EXPECT_EQ(TemSeparadorOuComentario(texto), tem) << texto;
  EXPECT_EQ(InicioSQL("SELECT\n   A,\n\tB   FROM T"), "SELECT A, B FROM T");
  EXPECT_EQ(InicioSQL(std::string(200, 'x'), 10), "xxxxxxxxxx...");
}
