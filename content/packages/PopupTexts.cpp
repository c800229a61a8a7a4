// Package 0x80598086 (five languages): the texts of the popups, by text number.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

// Builds the popup texts package as a Description, in the same way as the other package builders;
// it holds only text entries and no graphics.
TARNWICK_PACKAGE(popup_texts) {
    // The name "popup-texts" and the id from packages::kPopupTexts identify the package, as every
    // Description in these builders is made from a name and a generated package id.
    Description p("popup-texts", packages::kPopupTexts);
    // Records the app texts package as a dependency before any text is added. Unlike the play
    // line's dependency on its instrument context, no entry of it is read here through From; the
    // call only lists it among the packages this one depends on.
    p.DependsOn({packages::kAppTexts});
    AddTexts(
        p, 82,
        {
            {0,
             {"Was möchtest du mit diesem Ergebnis tun?",
              "What would you like to do with this result?",
              "¿Qué quieres hacer con este resultado?", "Que veux-tu faire de ce résultat ?",
              "Cosa vuoi fare con questo risultato?"}},
            {1,
             {"Du verlässt jetzt das Spiel. Fortfahren?",
              "You are about to leave the game. Continue?", "Vas a salir del juego. ¿Continuar?",
              "Tu vas quitter le jeu. Continuer ?", "Stai per uscire dal gioco. Continuare?"}},
            {2,
             {"Den Song verlassen? Der Fortschritt geht verloren.",
              "Leave the song? Your progress will be lost.",
              "¿Abandonar la canción? Se perderá tu progreso.",
              "Quitter le morceau ? Ta progression sera perdue.",
              "Lasciare la canzone? I progressi andranno persi."}},
            {3,
             {"Alle Spielstände zurücksetzen? Das lässt sich nicht rückgängig machen.",
              "Reset all progress? This cannot be undone.",
              "¿Borrar todo el progreso? No se puede deshacer.",
              "Réinitialiser toute la progression ? C'est irréversible.",
              "Azzerare tutti i progressi? L'operazione è irreversibile."}},
            {4,
             {"Alle Nachrichten löschen?", "Delete all messages?", "¿Borrar todos los mensajes?",
              "Supprimer tous les messages ?", "Eliminare tutti i messaggi?"}},
            {5,
             {"Diese Nachricht löschen?", "Delete this message?", "¿Borrar este mensaje?",
              "Supprimer ce message ?", "Eliminare questo messaggio?"}},
            {6,
             {"Dieser Song ist nicht installiert. Zum Musikladen?",
              "This song is not installed. Open the music store?",
              "Esta canción no está instalada. ¿Abrir la tienda?",
              "Ce morceau n'est pas installé. Ouvrir le magasin ?",
              "Questa canzone non è installata. Aprire il negozio?"}},
            {10,
             {"Mehrspieler vor Ort wird auf diesem Gerät nicht unterstützt.",
              "Local multiplayer is not supported on this device.",
              "El multijugador local no es compatible con este dispositivo.",
              "Le multijoueur local n'est pas pris en charge sur cet appareil.",
              "Il multigiocatore locale non è supportato su questo dispositivo."}},
            {11,
             {"Ein Mitspieler hat eine ältere Version des Spiels.",
              "A player has an older version of the game.",
              "Un jugador tiene una versión anterior del juego.",
              "Un joueur a une version plus ancienne du jeu.",
              "Un giocatore ha una versione precedente del gioco."}},
            {14,
             {"Wenig Speicher frei. Schließe andere Programme.",
              "Memory is running low. Close other programs.",
              "Queda poca memoria. Cierra otros programas.",
              "La mémoire est presque pleine. Ferme d'autres programmes.",
              "Memoria quasi esaurita. Chiudi altri programmi."}},
            {15,
             {"Ein neues Songpaket ist da! Zum Musikladen?",
              "A new song pack is out! Open the music store?",
              "¡Hay un nuevo paquete de canciones! ¿Abrir la tienda?",
              "Un nouveau pack de morceaux est sorti ! Ouvrir le magasin ?",
              "È uscito un nuovo pacchetto di canzoni! Aprire il negozio?"}},
            {16,
             {"Bitte melde dich zuerst an. Jetzt anmelden?", "Please log in first. Log in now?",
              "Primero inicia sesión. ¿Iniciar ahora?", "Connecte-toi d'abord. Te connecter ?",
              "Prima accedi. Accedere ora?"}},
            {17, {"Willkommen", "Welcome", "Bienvenido", "Bienvenue", "Benvenuto"}},
            {18, {"Verbinde", "Connecting", "Conectando", "Connexion", "Connessione"}},
            {19,
             {"Verbindung fehlgeschlagen.", "The connection failed.", "La conexión falló.",
              "La connexion a échoué.", "Connessione non riuscita."}},
            {20,
             {"Dein System ist für Mehrspieler vor Ort zu alt.",
              "Your system is too old for local multiplayer.",
              "Tu sistema es demasiado antiguo para el multijugador local.",
              "Ton système est trop ancien pour le multijoueur local.",
              "Il tuo sistema è troppo vecchio per il multigiocatore locale."}},
            {21,
             {"Punkte werden gesendet", "Posting score", "Enviando puntuación", "Envoi du score",
              "Invio del punteggio"}},
            {22,
             {"Name wird geprüft", "Checking name", "Comprobando nombre", "Vérification du nom",
              "Verifica del nome"}},
            {23,
             {"Anmeldung läuft", "Logging in", "Iniciando sesión", "Connexion en cours",
              "Accesso in corso"}},
            {24,
             {"Benutzername nicht gefunden.", "User name not found.",
              "Nombre de usuario no encontrado.", "Nom d'utilisateur introuvable.",
              "Nome utente non trovato."}},
            {25,
             {"Weitere Namen werden geprüft", "Checking more names", "Comprobando más nombres",
              "Vérification d'autres noms", "Verifica di altri nomi"}},
            {26,
             {"Titel wird gesendet", "Submitting track", "Enviando pista", "Envoi de la piste",
              "Invio della traccia"}},
            {27,
             {"Instrument wird geprüft", "Checking instrument", "Comprobando instrumento",
              "Vérification de l'instrument", "Verifica dello strumento"}},
            {28,
             {"Private Party wird erstellt", "Creating private party", "Creando fiesta privada",
              "Création de la fête privée", "Creazione della festa privata"}},
            {29,
             {"Nachrichten werden gelöscht", "Deleting messages", "Borrando mensajes",
              "Suppression des messages", "Eliminazione dei messaggi"}},
            {30,
             {"Bitte warten", "Please wait", "Espera, por favor", "Patiente un instant",
              "Attendere prego"}},
            {31,
             {"Punkte gesendet!", "Score posted!", "¡Puntuación enviada!", "Score envoyé !",
              "Punteggio inviato!"}},
            {32, {"Erledigt!", "Done!", "¡Hecho!", "C'est fait !", "Fatto!"}},
            {33,
             {"Dieses Instrument ist nicht gültig.", "This instrument is not valid.",
              "Este instrumento no es válido.", "Cet instrument n'est pas valide.",
              "Questo strumento non è valido."}},
            {34,
             {"Die Verbindung wurde unterbrochen.", "The connection was lost.",
              "Se perdió la conexión.", "La connexion a été perdue.",
              "La connessione si è interrotta."}},
            {35,
             {"Keine Verbindung möglich.", "Could not connect.", "No se pudo conectar.",
              "Connexion impossible.", "Impossibile connettersi."}},
            {36,
             {"Kein Netzwerk verfügbar.", "No network available.", "No hay red disponible.",
              "Aucun réseau disponible.", "Nessuna rete disponibile."}},
            {37,
             {"Der Server antwortet nicht. Nochmal versuchen?",
              "The server is not responding. Try again?", "El servidor no responde. ¿Reintentar?",
              "Le serveur ne répond pas. Réessayer ?", "Il server non risponde. Riprovare?"}},
            {38,
             {"Netzwerkfehler. Nochmal versuchen?", "Network error. Try again?",
              "Error de red. ¿Reintentar?", "Erreur réseau. Réessayer ?",
              "Errore di rete. Riprovare?"}},
            {39,
             {"[x] neue Fans", "[x] new fans", "[x] fans nuevos", "[x] nouveaux fans",
              "[x] nuovi fan"}},
            {40,
             {" neue Einladungen", " new invitations", " invitaciones nuevas",
              " nouvelles invitations", " nuovi inviti"}},
            {41,
             {" neue Einladung", " new invitation", " invitación nueva", " nouvelle invitation",
              " nuovo invito"}},
            {42,
             {"Die Anmeldung wurde abgebrochen.", "The login was cancelled.",
              "Se canceló el inicio de sesión.", "La connexion a été annulée.",
              "L'accesso è stato annullato."}},
            {43,
             {"Mit deinem Konto gibt es ein Problem.", "There is a problem with your account.",
              "Hay un problema con tu cuenta.", "Il y a un problème avec ton compte.",
              "C'è un problema con il tuo account."}},
            {44,
             {"Die Anmeldung ist fehlgeschlagen.", "The login failed.",
              "El inicio de sesión falló.", "La connexion a échoué.", "L'accesso non è riuscito."}},
            {45, {"Abgemeldet.", "Logged out.", "Sesión cerrada.", "Déconnecté.", "Disconnesso."}},
            {46,
             {"Das soziale Netzwerk antwortet nicht.", "The social network is not responding.",
              "La red social no responde.", "Le réseau social ne répond pas.",
              "Il social network non risponde."}},
            {47,
             {"Freunde werden geladen", "Loading friends", "Cargando amigos", "Chargement des amis",
              "Caricamento degli amici"}},
            {48,
             {"Seite wird geladen", "Loading page", "Cargando página", "Chargement de la page",
              "Caricamento della pagina"}},
            {50, {"Wird gepostet", "Posting", "Publicando", "Publication", "Pubblicazione"}},
            {51,
             {"Posten fehlgeschlagen.", "Posting failed.", "No se pudo publicar.",
              "La publication a échoué.", "Pubblicazione non riuscita."}},
            {52, {"Gepostet!", "Posted!", "¡Publicado!", "Publié !", "Pubblicato!"}},
            // A screen whose package could not be loaded (not shown: the run then ends with a
            // message on standard error).
            {60,
             {"Dieser Bildschirm konnte nicht geöffnet werden.", "This screen could not be opened.",
              "No se pudo abrir esta pantalla.", "Cet écran n'a pas pu être ouvert.",
              "Impossibile aprire questa schermata."}},
            {61,
             {"Dieser Song konnte nicht geladen werden.", "This song could not be loaded.",
              "No se pudo cargar esta canción.", "Ce morceau n'a pas pu être chargé.",
              "Impossibile caricare questa canzone."}},
            // A save that failed: what it left unsaved (the settings, on leaving the Options),
            // followed by why (69 to 71) and what becomes of the changes (72).
            {62,
             {"Deine Einstellungen konnten nicht gespeichert werden.",
              "Your settings could not be saved.", "No se pudieron guardar tus ajustes.",
              "Tes réglages n'ont pas pu être enregistrés.",
              "Impossibile salvare le impostazioni."}},
            // A ranking with more rows than a leaderboard can show; asking again brings the same.
            {63,
             {"Diese Bestenliste ist zu lang, um sie anzuzeigen.",
              "This leaderboard is too long to be shown.",
              "Esta clasificación es demasiado larga para mostrarla.",
              "Ce classement est trop long pour être affiché.",
              "Questa classifica è troppo lunga per essere mostrata."}},
            // A save file could not be read at start-up: no save is written in this run
            // (followed by 74 or 75, what the player can do).
            {64,
             {"Die Spielstand-Datei kann nicht gelesen werden, daher wird in dieser Sitzung "
              "nichts gespeichert.",
              "The save file cannot be read, so nothing is saved this session.",
              "No se puede leer el archivo de guardado, así que en esta sesión no se guarda "
              "nada.",
              "Le fichier de sauvegarde ne peut pas être lu : rien n'est enregistré pendant "
              "cette session.",
              "Il file di salvataggio non può essere letto, quindi in questa sessione non viene "
              "salvato nulla."}},
            // The results of a song played while no save is written.
            {65,
             {"Der Fortschritt dieses Songs wird nicht gespeichert: Die Spielstand-Datei kann "
              "nicht gelesen werden.",
              "The progress of this song is not saved: the save file cannot be read.",
              "El progreso de esta canción no se guarda: no se puede leer el archivo de "
              "guardado.",
              "La progression de ce morceau n'est pas enregistrée : le fichier de sauvegarde "
              "ne peut pas être lu.",
              "I progressi di questa canzone non vengono salvati: il file di salvataggio non "
              "può essere letto."}},
            // No save file could be read whole and one was damaged: a new profile.
            {66,
             {"Dein Profil konnte nicht gelesen werden, daher wurde ein neues angelegt.",
              "Your profile could not be read, so a new one was started.",
              "No se pudo leer tu perfil, así que se ha creado uno nuevo.",
              "Ton profil n'a pas pu être lu, un nouveau a donc été créé.",
              "Impossibile leggere il tuo profilo, quindi ne è stato creato uno nuovo."}},
            // What a failed save left unsaved: a song's progress (its results), the profile
            // (the main menu's save).
            {67,
             {"Der Fortschritt dieses Songs konnte nicht gespeichert werden.",
              "The progress of this song could not be saved.",
              "No se pudo guardar el progreso de esta canción.",
              "La progression de ce morceau n'a pas pu être enregistrée.",
              "Impossibile salvare i progressi di questa canzone."}},
            {68,
             {"Dein Fortschritt konnte nicht gespeichert werden.",
              "Your progress could not be saved.", "No se pudo guardar tu progreso.",
              "Ta progression n'a pas pu être enregistrée.",
              "Impossibile salvare i tuoi progressi."}},
            // Why a save failed: no space left (or the disk quota reached); the save folder
            // cannot be written (no right to write, a read-only disk, something other than a
            // file at the save file's place); any other cause.
            {69,
             {"Auf dem Datenträger ist kein Platz mehr frei: Gib Speicherplatz frei.",
              "There is no space left on the disk: free some space.",
              "No queda espacio en el disco: libera espacio.",
              "Il n'y a plus de place sur le disque : libère de l'espace.",
              "Non c'è più spazio sul disco: libera dello spazio."}},
            {70,
             {"In den Spielstand-Ordner kann nicht geschrieben werden.",
              "The save folder cannot be written to.",
              "No se puede escribir en la carpeta de guardado.",
              "Impossible d'écrire dans le dossier de sauvegarde.",
              "Non è possibile scrivere nella cartella di salvataggio."}},
            {71,
             {"Das Schreiben der Spielstand-Datei ist fehlgeschlagen.",
              "Writing the save file failed.", "Falló la escritura del archivo de guardado.",
              "L'écriture du fichier de sauvegarde a échoué.",
              "La scrittura del file di salvataggio non è riuscita."}},
            // What becomes of the changes a save could not write: they are kept in memory.
            {72,
             {"Die Änderungen werden gespeichert, sobald ein Speichern gelingt; wird das Spiel "
              "vorher geschlossen, gehen sie verloren.",
              "The changes are saved as soon as a save succeeds; if the game is closed before "
              "that, they are lost.",
              "Los cambios se guardarán en cuanto un guardado funcione; si el juego se cierra "
              "antes, se perderán.",
              "Les changements seront enregistrés dès qu'un enregistrement réussira ; si le jeu "
              "est fermé avant, ils seront perdus.",
              "Le modifiche verranno salvate non appena un salvataggio riesce; se il gioco viene "
              "chiuso prima, andranno perse."}},
            // A save that held after failures that were told.
            {73,
             {"Speichern klappt wieder: Alle Änderungen sind gespeichert.",
              "Saving works again: all your changes are saved.",
              "El guardado vuelve a funcionar: todos los cambios están guardados.",
              "L'enregistrement fonctionne de nouveau : tous les changements sont enregistrés.",
              "Il salvataggio funziona di nuovo: tutte le modifiche sono salvate."}},
            // What the player can do about a save file that cannot be read: its read permission
            // (only where that is known to be the cause), or anything else.
            {74,
             {"Gib ihr das Leserecht zurück und starte das Spiel neu.",
              "Give it back its read permission and restart the game.",
              "Devuélvele el permiso de lectura y reinicia el juego.",
              "Rends-lui son droit de lecture et redémarre le jeu.",
              "Ripristina il permesso di lettura e riavvia il gioco."}},
            {75,
             {"Starte das Spiel neu, sobald sie wieder gelesen werden kann.",
              "Restart the game once it can be read again.",
              "Reinicia el juego cuando se pueda volver a leer.",
              "Redémarre le jeu dès qu'il peut de nouveau être lu.",
              "Riavvia il gioco quando potrà di nuovo essere letto."}},
            // A band that has no place left turned this device away.
            {76,
             {"Die Band ist voll.", "The band is full.", "La banda está completa.",
              "Le groupe est complet.", "La band è al completo."}},
            // A player left the band: "[n]" its number (1 the host), "[x]" its device name.
            {77,
             {"Spieler [n] ([x]) hat die Band verlassen.", "Player [n] ([x]) left the band.",
              "El jugador [n] ([x]) dejó la banda.", "Le joueur [n] ([x]) a quitté le groupe.",
              "Il giocatore [n] ([x]) ha lasciato la band."}},
            // This device left its band because the game went to the background: its window
            // was minimized or hidden.
            {78,
             {"Du hast die Band verlassen, als das Spielfenster minimiert oder verborgen wurde.",
              "You left the band when the game's window was minimized or hidden.",
              "Dejaste la banda cuando la ventana del juego se minimizó u ocultó.",
              "Tu as quitté le groupe quand la fenêtre du jeu a été réduite ou masquée.",
              "Hai lasciato la band quando la finestra del gioco è stata ridotta a icona o "
              "nascosta."}},
            // Another program holds the data folder: this one saves nothing, and how two
            // windows play apart (told over the first main menu).
            {79,
             {"Das Profil ist in einem anderen Fenster geöffnet, daher wird in diesem nichts "
              "gespeichert. Um in beiden zu spielen, starte dieses mit einem eigenen Ordner: "
              "--data DIR.",
              "The profile is open in another window, so nothing is saved in this one. To play "
              "in both, start this one with its own folder: --data DIR.",
              "El perfil está abierto en otra ventana, así que en esta no se guarda nada. Para "
              "jugar en las dos, inicia esta con su propia carpeta: --data DIR.",
              "Le profil est ouvert dans une autre fenêtre : rien n'est enregistré dans "
              "celle-ci. Pour jouer dans les deux, lance celle-ci avec son propre dossier : "
              "--data DIR.",
              "Il profilo è aperto in un'altra finestra, quindi in questa non viene salvato "
              "nulla. Per giocare in entrambe, avvia questa con una cartella propria: --data "
              "DIR."}},
            // The results of a song played while another program holds the data folder.
            {80,
             {"Der Fortschritt dieses Songs wird nicht gespeichert: Das Profil ist in einem "
              "anderen Fenster geöffnet.",
              "The progress of this song is not saved: the profile is open in another window.",
              "El progreso de esta canción no se guarda: el perfil está abierto en otra ventana.",
              "La progression de ce morceau n'est pas enregistrée : le profil est ouvert dans "
              "une autre fenêtre.",
              "I progressi di questa canzone non vengono salvati: il profilo è aperto in "
              "un'altra finestra."}},
            // A downloaded song pack whose archive the install refuses (it unpacks past its
            // cap, holds too many entries or names a file it may not): downloading it again
            // would bring the same.
            {81,
             {"Das Songpaket kann nicht installiert werden: Sein Download ist kein Paket, das "
              "das Spiel entpacken kann. Ein erneuter Download würde daran nichts ändern.",
              "The song pack cannot be installed: its download is not a pack the game can "
              "unpack. Downloading it again would not change this.",
              "El paquete de canciones no se puede instalar: su descarga no es un paquete que el "
              "juego pueda descomprimir. Descargarlo de nuevo no cambiaría nada.",
              "Le pack de morceaux ne peut pas être installé : son téléchargement n'est pas un "
              "pack que le jeu peut décompresser. Le télécharger de nouveau n'y changerait rien.",
              "Il pacchetto di canzoni non può essere installato: il suo download non è un "
              "pacchetto che il gioco può decomprimere. Scaricarlo di nuovo non cambierebbe "
              "nulla."}},
        });
    // Returns the Description with its dependency and all the text entries added above; as in the
    // other builders, the package is returned whole, and nothing is added to it after this point.
    return p;
}
