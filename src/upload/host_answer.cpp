/*
 * Turns what came back from a host into an UploadReport or a French sentence for the user. An
 * upload's answer goes first through the statuses that mean the same for every host, then through
 * the table of its kind, then through a short common table; the meaning found leads either to
 * reading where the file was stored or to the words of a refusal. An exchange that failed before
 * giving an answer has its own sentences. Text written by the host is shortened and passed through
 * shown_name before it is quoted.
 */
#include "upload/host_answer.h"

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/api_key.h"
#include "upload/host_kind_description.h"
#include "upload/json_value.h"

namespace upload {

namespace {

// A host's words are a line of a message, however long it writes them; cut
// between two characters.
std::string first_words(std::string_view text) {
  constexpr std::size_t most_bytes = 200;
  if (text.size() <= most_bytes) return std::string(text);
  // The byte at |end| is the first one dropped. While it is a UTF-8 continuation byte (10xxxxxx)
  // the cut moves back: with a two-byte character at offsets 199 and 200, |end| goes from 200 to
  // 199 and the character is left out whole.
  std::size_t end = most_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// The host's own words, when its error body has them, in parentheses.
std::string host_words(const HttpAnswer& answer) {
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return {};
  // Three shapes are understood: {"error": "text"}, {"error": {"message": "text"}} and {"message":
  // "text"}. The last also serves when the error is an object without a message.
  const JsonValue* said = body->member("error");
  if (said && said->kind == JsonValue::Kind::object) said = said->member("message");
  if (!said) said = body->member("message");
  std::optional<std::string> text = said ? said->as_string() : std::nullopt;
  if (!text || text->empty()) return {};
  // The cut comes before shown_name, so the 200 bytes are counted on the host's own text. The
  // leading space lets callers append the result as it is, empty or not.
  return " (" + platform::shown_name(first_words(*text)) + ")";
}

// Whether the host's words name a storage ("Storage not found").
bool says_storage(const HttpAnswer& answer) {
  // This searches the words as they would be shown, so a "storage" beyond the cut of first_words
  // is not seen.
  std::string words = host_words(answer);
  for (char& c : words)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return words.find("storage") != std::string::npos;
}

// What a status means for every kind, after the kind's own table: a 200 is
// taken as a 201.
constexpr StatusMeaning every_kind_answers[] = {
    {200, UploadMeaning::stored},
    {415, UploadMeaning::type_refused},
};

// Null when the table has no row for the status, which lets the caller try the next table. If a
// status came twice, the first row would win.
const StatusMeaning* meaning_of(std::span<const StatusMeaning> table, int status) {
  for (const StatusMeaning& row : table)
    if (row.status == status) return &row;
  return nullptr;
}

UploadReport failed(std::string error) {
  UploadReport report;
  report.error = std::move(error);
  return report;
}

UploadReport read_stored(const UploadAsk& ask, const HttpAnswer& answer) {
  const std::string name(kind_name(ask.kind));
  std::optional<StoredReading> reading = ask.kind.description().read_stored(ask, answer);
  // A 201 says the file was created, whatever the body after it; a 200 may
  // be any page, so it says nothing without a body that reads.
  if (!reading && answer.status != 201)
    return failed(name + " a répondu "_latin1 + std::to_string(answer.status) +
                  " sans JSON lisible: impossible de savoir si le fichier est reçu, ni où"_latin1);
  // A 201 whose body does not read still counts as stored, with an empty path and, if a print was
  // asked for, a start that stays unknown rather than false.
  if (!reading) reading = StoredReading{{}, std::nullopt};
  UploadReport report;
  report.stored = true;
  report.remote_path = std::move(reading->remote_path);
  // Not asked, not started: there is nothing to read.
  report.print_started = ask.start ? reading->print_started : std::optional<bool>(false);
  return report;
}

// The words for a refusal, |row| or none: the status is not in the tables.
std::string refusal_text(const StatusMeaning* row, const UploadAsk& ask,
                         const HttpAnswer& answer) {
  const std::string name(kind_name(ask.kind));
  const std::string status = std::to_string(answer.status);
  // No row borrows |stored|, a meaning read_upload_answer never sends here, to reach the general
  // sentence after the switch. Without a default, a compiler can warn when a new meaning has no
  // case.
  switch (row ? row->meaning : UploadMeaning::stored) {
    case UploadMeaning::key_refused:
      return key_refused_text(name, answer.status, !ask.api_key.empty());
    case UploadMeaning::file_in_use:
      return name + " imprime ce fichier; il n'a pas été remplacé"_latin1 + host_words(answer);
    case UploadMeaning::too_large:
      return name + " refuse le fichier (HTTP " + status + "): trop gros pour sa limite d'envoi" +
             (row->detail.empty() ? "" : " (" + std::string(row->detail) + ")") +
             host_words(answer);
    case UploadMeaning::type_refused:
      return name + " refuse ce type de fichier (HTTP " + status + ")" + host_words(answer);
    case UploadMeaning::checksum_refused:
      return name + " a refusé la somme de contrôle SHA-256 du fichier (HTTP "_latin1 + status +
             "): il a reçu autre chose que ce qui a été envoyé; il ne l'a pas gardé"_latin1;
    case UploadMeaning::storage_missing:
      // Another kind of host answers 404 to this address as well: only the
      // host's own words tell a missing storage.
      if (says_storage(answer))
        return name + ": le stockage \"" + ask.storage + "\" n'existe pas (HTTP " + status +
               "); --storage en nomme un autre" + host_words(answer);
      // The host's words did not settle it, so both causes are offered: a wrong --host-kind or a
      // missing --storage.
      return name + " ne connaît pas cette adresse d'envoi (HTTP "_latin1 + status +
             "): est-ce bien un " + name + "? (--host-kind), ou le stockage \"" + ask.storage +
             "\" manque-t-il? (--storage)" + host_words(answer);
    case UploadMeaning::not_an_upload_address:
      return name + " ne connaît pas cette adresse d'envoi (HTTP "_latin1 + status +
             "): est-ce bien un " + name + "? (--host-kind)";
    case UploadMeaning::stored:
      break;
  }
  return name + " a refusé le fichier (HTTP "_latin1 + status + ")" + host_words(answer);
}

}  // namespace

// With no key given, the user is told where one is read from; with one, that it was refused and
// where to check it.
std::string key_refused_text(std::string_view host_name, int status, bool key_given) {
  if (!key_given)
    return std::string(host_name) + " demande une clé d'API (HTTP "_latin1 +
           std::to_string(status) + ") et aucune n'est donnée: elle se lit dans "_latin1 +
           api_key_variable + " ou dans le fichier de --api-key-file"_latin1;
  return "clé d'API refusée par "_latin1 + std::string(host_name) + " (HTTP " +
         std::to_string(status) + "): vérifiez "_latin1 + api_key_variable +
         " ou --api-key-file";
}

// Empty means that none of these cases applies, not that the upload succeeded: the caller still
// has to read the status. A 503, for one, passes through to the tables.
std::string common_answer_error(std::string_view host_name, const HttpAnswer& answer) {
  const std::string name(host_name);
  int status = answer.status;
  if (status >= 300 && status < 400) {
    // A Location header is the host's text too, so it is cut and passed through shown_name like an
    // error message.
    std::string where = answer.location.empty() ? "une adresse non dite"
                                                : platform::shown_name(first_words(answer.location));
    return name + " renvoie (HTTP " + std::to_string(status) + ") vers " + where +
           "; aucune redirection n'est suivie, pour que ni le fichier ni la clé d'API n'aillent "
           "ailleurs: donnez cette adresse à --send"_latin1;
  }
  if (status == 413)
    return "le fichier est trop gros pour le serveur mandataire devant "_latin1 + name +
           " (HTTP 413): augmentez sa limite (client_max_body_size pour nginx)";
  if (status == 502 || status == 504)
    return "le serveur mandataire devant "_latin1 + name + " n'a pas eu de réponse (HTTP "_latin1 +
           std::to_string(status) + "): " + name +
           " est arrêté, ou trop lent pour ce fichier (délai du mandataire)"_latin1;
  return {};
}

UploadReport read_upload_answer(const UploadAsk& ask, const HttpAnswer& answer) {
  // Comes before the tables: a redirect or a proxy's error says nothing of how this kind of host
  // treats an upload.
  if (std::string common = common_answer_error(kind_name(ask.kind), answer); !common.empty())
    return failed(common);
  // The kind's table is asked first, so a kind can give 200 or 415 a meaning of its own.
  const StatusMeaning* row = meaning_of(ask.kind.description().answers, answer.status);
  if (!row) row = meaning_of(every_kind_answers, answer.status);
  // A stored status is not yet a success: a 200 whose body does not read ends as an error in
  // read_stored.
  if (row && row->meaning == UploadMeaning::stored) return read_stored(ask, answer);
  return failed(refusal_text(row, ask, answer));
}

// Empty only when nothing failed. |shown_url| goes into the sentences as it is, so the caller
// passes it ready for display.
std::string exchange_failure_text(const ExchangeResult& result, const std::string& shown_url) {
  // The system's own words only where ours say less than they do.
  std::string detail = result.detail.empty() ? "" : " (" + result.detail + ")";
  switch (result.failure) {
    case ExchangeFailure::none:
      return {};
    case ExchangeFailure::name_not_resolved:
      return "nom d'hôte introuvable: "_latin1 + shown_url +
             " (aucun serveur de noms ne le connaît: est-il bien écrit?)"_latin1;
    case ExchangeFailure::connection_refused:
      return "connexion refusée par "_latin1 + shown_url +
             ": aucun serveur n'écoute à cette adresse et ce port"_latin1;
    case ExchangeFailure::unreachable:
      return "hôte injoignable: "_latin1 + shown_url +
             " ne répond pas (machine éteinte, autre réseau, ou pare-feu)"_latin1;
    case ExchangeFailure::tls_silent:
      return "connexion HTTPS à "_latin1 + shown_url +
             " sans réponse: ce serveur parle-t-il http:// seulement?"_latin1;
    // Here the connection was made and then nothing moved for the stall timeout; |out_of_time|
    // below is the request's own deadline, which can pass even while bytes still trickle.
    case ExchangeFailure::stalled:
      return "l'envoi vers "_latin1 + shown_url +
             " est resté bloqué: plus aucun progrès, abandon"_latin1;
    case ExchangeFailure::certificate:
      return "certificat HTTPS de "_latin1 + shown_url +
             " non reconnu: faites-lui confiance avec --cacert FICHIER (sous Windows, importez-le "
             "dans le magasin de certificats du système)"_latin1;
    case ExchangeFailure::certificate_expired:
      return "le certificat HTTPS de "_latin1 + shown_url +
             " est expiré ou pas encore valable: vérifiez la date de cette machine, ou "
             "renouvelez le certificat de l'hôte"_latin1;
    case ExchangeFailure::tls:
      return "connexion HTTPS à "_latin1 + shown_url +
             " impossible (ce serveur parle-t-il http:// seulement?)"_latin1 + detail;
    case ExchangeFailure::answer_unreadable:
      return "la réponse de "_latin1 + shown_url +
             " est illisible (en-têtes trop longs ou mal formés): impossible de savoir ce qu'il "
             "a fait de la demande"_latin1;
    case ExchangeFailure::stopped:
      return "envoi interrompu"_latin1;
    case ExchangeFailure::out_of_time:
      return shown_url + " n'a pas répondu à temps"_latin1;
    // The detail is the body's own read error when it left one, such as FileBody's words for a
    // file that became shorter.
    case ExchangeFailure::body_unreadable:
      return "lecture du fichier à envoyer impossible"_latin1 + detail;
    // Also what a libcurl that does not load comes back as; the detail then names the package to
    // install, so it must stay in the sentence.
    case ExchangeFailure::other:
      return "échange avec "_latin1 + shown_url + " impossible" + detail;
  }
  // Reached only by a value outside the enumeration, since each case above returns.
  return {};
}

}  // namespace upload
