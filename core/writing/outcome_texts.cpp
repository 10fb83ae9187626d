/*
 * Maps a run's result code and failure cause to the Spanish texts that the dialog and the
 * command-line tool show. outcomeMessage picks one of two fixed dialog messages, and causeMessage
 * returns one sentence per RunCause, so both front ends only format what these functions return.
 * The two message constants are defined here and declared extern in the header, so callers compare
 * against or print the same storage.
 */
#include "core/writing/outcome_texts.h"

// The run of spaces before the full stop is part of the text; the test compares it exactly, so
// trimming it fails the test.
const char* const REGEN_OK_MESSAGE = "El mapa se ha regenerado           .";
const char* const REGEN_FAILED_MESSAGE = "Error desconocido  .";

// Any value other than REGEN_OK, including codes this function does not name, gets the failure
// message, so it never returns null.
const char* outcomeMessage(std::uint8_t result) {
  return result == REGEN_OK ? REGEN_OK_MESSAGE : REGEN_FAILED_MESSAGE;
}

// Returns by value because some sentences are built at call time. Each case returns at once; there
// is no fall-through between causes.
std::string causeMessage(RunCause cause) {
  switch (cause) {
    case CAUSE_NONE:
      // Empty only here and for unlisted values, so callers can test empty() to tell that no cause
      // applies.
      return "";
    case CAUSE_NO_TITLE:
      return "No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.";
    case CAUSE_NO_MAP_FILES:
      return "No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.";
    case CAUSE_TOO_MANY_MAP_FILES:
      // Built from MAP_ID_LIMIT at each call, so changing the constant changes the sentence; with
      // a limit of 2048 it reads "Hay más de 2048 archivos…". The test pins that exact text.
      return "Hay más de " + std::to_string(MAP_ID_LIMIT) + " archivos de mapa en la carpeta del proyecto.";
    case CAUSE_BACKUP_NOT_POSSIBLE:
      return "No se pudo mover RPG_RT.lmt a RPG_RT.lmt.bak.";
    case CAUSE_CANNOT_OPEN:
      return "No se pudo crear el nuevo RPG_RT.lmt.";
    case CAUSE_WRITE_FAILED:
      return "No se pudo escribir el nuevo RPG_RT.lmt en el disco.";
    case CAUSE_LISTING_FAILED:
      return "No se pudo leer la lista completa de archivos de la carpeta del proyecto; no se ha cambiado nada.";
    case CAUSE_FOLDER_MISSING:
      return "La carpeta del proyecto no existe.";
    case CAUSE_NOT_A_PROJECT:
      return "La ruta indicada no es una carpeta ni el RPG_RT.EXE de un proyecto.";
    case CAUSE_BUSY:
      // Adjacent string literals join into one sentence at compile time; the break in the source
      // adds no space of its own.
      return "Otra ejecución (el diálogo o la consola) está cambiando este proyecto; no se ha tocado nada. Pruebe "
             "de nuevo cuando termine.";
    case CAUSE_PATH_TOO_LONG:
      return "La ruta del proyecto es más larga de lo que admite el sistema.";
    case CAUSE_NO_TITLE_FOR_ROOT:
      return "Hay que hacer un nodo raíz nuevo y no se encontró el título del proyecto (GameTitle) en RPG_RT.ini.";
    case CAUSE_NO_SOURCE:
      return "No se encontró el archivo del que rescatar.";
    case CAUSE_SOURCE_NOT_A_FILE:
      return "Lo que se indicó para rescatar no es un archivo: es una carpeta, una tubería o un dispositivo.";
    case CAUSE_SOURCE_UNREADABLE:
      // Close in meaning to the two cases that follow, but the wording must stay distinct: the
      // test requires every cause's sentence to differ from every other.
      return "El árbol de mapas está, pero no se pudo leer entero.";
    case CAUSE_BACKUP_UNREADABLE:
      return "RPG_RT.lmt.bak está, pero no se pudo leer entero: sin saber lo que guarda no se cambia nada.";
    case CAUSE_MAP_TREE_UNREADABLE:
      return "RPG_RT.lmt está, pero no se pudo leer entero, y RPG_RT.lmt.bak puede guardar lo que no tiene: no se "
             "ha cambiado nada. Compruebe que se puede leer (permisos, disco) o ponga RPG_RT.lmt.bak a salvo, y "
             "pruebe de nuevo.";
    case CAUSE_LOCK_REFUSED:
      return "El sistema no deja bloquear la carpeta del proyecto (con el archivo RPG_RT.lmt.lock) para que otra "
             "ejecución no la cambie a la vez, así que no se ha tocado nada. Pasa en discos de red o sistemas de "
             "archivos sin bloqueos: copie el proyecto a un disco local y regenérelo allí.";
    case CAUSE_TEMPORARY_IS_FOLDER:
      return "No se pudo crear el nuevo RPG_RT.lmt: hay una carpeta llamada RPG_RT.lmt.tmp en la carpeta del "
             "proyecto, donde se escribe primero. Quítela o cámbiele el nombre y pruebe de nuevo.";
    case CAUSE_TEMPORARY_STUCK:
      return "No se pudo crear el nuevo RPG_RT.lmt: hay un RPG_RT.lmt.tmp en la carpeta del proyecto que no se pudo "
             "borrar (de solo lectura, o de otro usuario). Quítelo y pruebe de nuevo.";
    case CAUSE_BACKUP_IN_THE_WAY:
      return "No se pudo mover RPG_RT.lmt a RPG_RT.lmt.bak: hay una carpeta (o algo que no es un archivo) llamada "
             "RPG_RT.lmt.bak. Quítela o cámbiele el nombre y pruebe de nuevo.";
    case CAUSE_MAP_TREE_IN_THE_WAY:
      return "No se pudo poner el nuevo RPG_RT.lmt en su sitio: hay una carpeta, una tubería o un dispositivo "
             "llamado RPG_RT.lmt. Quítelo o cámbiele el nombre y pruebe de nuevo.";
    case CAUSE_LOCK_IN_THE_WAY:
      return "No se pudo bloquear la carpeta del proyecto: hay una carpeta, un enlace u otra cosa que no es un "
             "archivo llamada RPG_RT.lmt.lock, el nombre del archivo con que se bloquea. No se ha tocado nada. "
             "Quítela o cámbiele el nombre y pruebe de nuevo.";
    case CAUSE_LOCK_FAILED:
      return "No se pudo crear o bloquear RPG_RT.lmt.lock, el archivo con que se bloquea la carpeta del proyecto "
             "para que otra ejecución no la cambie a la vez, así que no se ha tocado nada. Vea lo que dice el sistema "
             "(disco lleno, de solo lectura, que falla o sin permiso), arréglelo y pruebe de nuevo.";
    case CAUSE_COPY_NOT_POSSIBLE:
      // The quoted file names in this sentence should match the names the backup copies are given
      // elsewhere, since the user is told to move those files.
      return "RPG_RT.lmt.bak sabe lo que RPG_RT.lmt no sabe y no se pudo guardar aparte como «RPG_RT (copia de "
             "seguridad anterior).lmt», así que no se ha cambiado nada. Libere espacio en el disco o lleve a otra "
             "carpeta las copias «RPG_RT (copia de seguridad anterior …).lmt» que ya no necesite, y pruebe de nuevo.";
    case CAUSE_CHANGED_SINCE_SHOWN:
      return "Los archivos del proyecto han cambiado desde que se mostró lo que haría el rescate: no se ha escrito "
             "nada, para no escribir lo que no se ha visto. Revise lo que haría ahora antes de rescatar.";
    case CAUSE_NOT_A_PROJECT_FOLDER:
      return "Esta carpeta no es la de un proyecto: no tiene RPG_RT.ini ni archivos de mapa (Map0001.lmu...).";
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to RunCause;
  // it is treated like CAUSE_NONE.
  return "";
}
