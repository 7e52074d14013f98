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
  return 25;
}

int DefaultPop3Port(TMailSecurity security) { return security == TMailSecurity::Implicit ? 995 : 110; }

}  // namespace zidezo
