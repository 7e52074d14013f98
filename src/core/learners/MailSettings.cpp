/*
 * Maps a mail protection to its default SMTP and POP3 ports and turns a stored number into a
 * protection, using the caller's fallback for unknown numbers. It also converts protections to and
 * from their command-line names; parsing walks the same names MailSecurityName returns, so the two
 * stay in step.
 */
#include "learners/MailSettings.h"

namespace zidezo {

int DefaultSmtpPort(TMailSecurity security) {
  switch (security) {
    case TMailSecurity::Implicit:
      return 465;
    case TMailSecurity::StartTls:
      return 587;
    case TMailSecurity::Plain:
      break;
  }
  // Plain, and any value outside the three enumerators, gets port 25.
  return 25;
}

int DefaultPop3Port(TMailSecurity security) { return security == TMailSecurity::Implicit ? 995 : 110; }

TMailSecurity MailSecurityOf(int value, TMailSecurity fallback) {
  switch (value) {
    case static_cast<int>(TMailSecurity::Implicit):
    case static_cast<int>(TMailSecurity::StartTls):
    case static_cast<int>(TMailSecurity::Plain):
      return static_cast<TMailSecurity>(value);
    default:
      return fallback;
  }
}

const char* MailSecurityName(TMailSecurity security) {
  switch (security) {
    case TMailSecurity::Implicit:
      return "tls";
    case TMailSecurity::StartTls:
      return "starttls";
    case TMailSecurity::Plain:
      break;
  }
  return "plain";
}

std::optional<TMailSecurity> ParseMailSecurity(std::string_view name) {
  for (const TMailSecurity security : {TMailSecurity::Implicit, TMailSecurity::StartTls, TMailSecurity::Plain}) {
    if (name == MailSecurityName(security)) return security;
  }
  return std::nullopt;
}

}  // namespace zidezo
