// Package 0x80570085 (five languages): the choice labels of prompt popups, by text id.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

// Builds the prompt-labels package and returns its description, which holds only the dependency
// and the texts added below.
TARNWICK_PACKAGE(prompt_labels) {
    Description p("prompt-labels", packages::kPromptLabels);
    // The app texts package is the only dependency declared for these labels.
    p.DependsOn({packages::kAppTexts});
    // Each entry pairs a text id with five labels in the order German, English, Spanish, French,
    // Italian. Ids 3 to 5 and 12 have no entry. Ids 2 and 15 carry the same Cancel labels, so a
    // prompt showing either id reads the same.
    AddTexts(p, 16,
             {
                 {0, {"Ja", "Yes", "Sí", "Oui", "Sì"}},
                 {1, {"Nein", "No", "No", "Non", "No"}},
                 {2, {"Abbrechen", "Cancel", "Cancelar", "Annuler", "Annulla"}},
                 {6,
                  {"Mit dieser Band nochmal", "Play again with this band", "Repetir con esta banda",
                   "Rejouer avec ce groupe", "Rigioca con questa band"}},
                 {7,
                  {"Nachricht löschen", "Delete message", "Borrar mensaje", "Supprimer le message",
                   "Elimina messaggio"}},
                 {8, {"Ablehnen", "Decline", "Rechazar", "Refuser", "Rifiuta"}},
                 {9, {"Annehmen", "Accept", "Aceptar", "Accepter", "Accetta"}},
                 {10,
                  {"Fan-Rangliste", "Fans leaderboard", "Clasificación de fans",
                   "Classement des fans", "Classifica dei fan"}},
                 {11,
                  {"Zum Musikladen", "Go to the music store", "Ir a la tienda de música",
                   "Aller au magasin de musique", "Vai al negozio di musica"}},
                 {13,
                  {"Paket löschen", "Delete pack", "Borrar paquete", "Supprimer le pack",
                   "Elimina pacchetto"}},
                 {14,
                  {"Paket laden", "Download pack", "Descargar paquete", "Télécharger le pack",
                   "Scarica pacchetto"}},
                 {15, {"Abbrechen", "Cancel", "Cancelar", "Annuler", "Annulla"}},
             });
    // Nothing is added after the texts, so these entries are the package's whole content.
    return p;
}
