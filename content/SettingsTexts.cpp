/*
 * Holds the settings and tour screens' texts as five-language entries, each in the order German,
 * English, Spanish, French, Italian. It also pairs them with text ids for the caller's table. Help
 * pages, reward descriptions and achievement descriptions live in fixed-size arrays whose index
 * turns into an id by a fixed formula. The remaining texts are listed with their ids written out.
 * AddSettingsScreenTexts is the only way out of this file: it appends every pair to a vector the
 * caller owns, and it never clears or sorts that vector.
 */
#include "content/SettingsTexts.h"

using bundle::Text5;

namespace {

// Help pages: title 86 + 2i, body 87 + 2i, i = 0 .. 11.
const Text5 kHelpTitles[12] = {
    {"Einführung", "Introduction", "Introducción", "Introduction", "Introduzione"},
    {"Spielablauf", "Gameplay", "Cómo se juega", "Déroulement", "Come si gioca"},
    {"Steuerung", "Controls", "Controles", "Commandes", "Comandi"},
    {"Schnelles Spiel", "Quick Play", "Partida rápida", "Partie rapide", "Partita veloce"},
    {"Welttournee", "World Tour", "Gira mundial", "Tournée mondiale", "Tour mondiale"},
    {"Solotour", "Solo Tour", "Gira en solitario", "Tournée solo", "Tour in solitaria"},
    {"Live spielen", "Play Live", "Tocar en vivo", "Jouer en direct", "Suona dal vivo"},
    {"Bestenlisten", "Leaderboards", "Clasificaciones", "Classements", "Classifiche"},
    {"Ruhmeshalle", "Claims to Fame", "Logros", "Palmarès", "Albo d'oro"},
    {"Mehrspieler", "Multiplayer", "Multijugador", "Multijoueur", "Multigiocatore"},
    {"Laden", "Store", "Tienda", "Boutique", "Negozio"},
    {"Optionen", "Options", "Opciones", "Options", "Opzioni"},
};
// Entry i is the body of the page titled kHelpTitles[i], because the loop below reads both arrays
// with the same i. Adding, removing or moving a page means changing both arrays and the loop bound
// of 12 together, or titles and bodies fall out of step.
const Text5 kHelpBodies[12] = {
    {"Spiele Gitarre, Bass, Schlagzeug oder Gesang zu echten Songs.",
     "Play guitar, bass, drums or vocals along with real songs.",
     "Toca guitarra, bajo, batería o voz con canciones de verdad.",
     "Joue de la guitare, de la basse, de la batterie ou chante sur de vrais morceaux.",
     "Suona chitarra, basso, batteria o canta su vere canzoni."},
    {"Tippe die Spur, wenn ein Ton die Linie erreicht. Serien erhöhen den Multiplikator.",
     "Tap the lane as a note reaches the line. Streaks raise your multiplier.",
     "Toca el carril cuando la nota llegue a la línea. Las rachas suben el multiplicador.",
     "Touche la piste quand la note atteint la ligne. Les séries augmentent le multiplicateur.",
     "Tocca la corsia quando la nota raggiunge la linea. Le serie alzano il moltiplicatore."},
    {"Neige das Gerät, um Overdrive auszulösen.", "Tilt the device to release overdrive.",
     "Inclina el dispositivo para activar el overdrive.",
     "Incline l'appareil pour déclencher l'overdrive.",
     "Inclina il dispositivo per attivare l'overdrive."},
    {"Wähle einen Song und spiele sofort los.", "Pick a song and play right away.",
     "Elige una canción y toca al momento.", "Choisis un morceau et joue tout de suite.",
     "Scegli una canzone e suona subito."},
    {"Reise von Stadt zu Stadt und sammle Sterne.", "Travel from city to city and earn stars.",
     "Viaja de ciudad en ciudad y gana estrellas.", "Va de ville en ville et gagne des étoiles.",
     "Viaggia di città in città e guadagna stelle."},
    {"Jeder Auftritt bringt Fans. Sterne öffnen neue Städte.",
     "Every gig brings fans. Stars open new cities.",
     "Cada concierto trae fans. Las estrellas abren ciudades.",
     "Chaque concert apporte des fans. Les étoiles ouvrent des villes.",
     "Ogni concerto porta fan. Le stelle aprono nuove città."},
    {"Spiele mit Freunden in der Nähe.", "Play with friends nearby.",
     "Toca con amigos cercanos.", "Joue avec des amis à proximité.",
     "Suona con gli amici vicini."},
    {"Vergleiche deine Punkte mit der Welt.", "Compare your scores with the world.",
     "Compara tus puntos con el mundo.", "Compare tes scores avec le monde.",
     "Confronta i tuoi punti con il mondo."},
    {"Hier siehst du Belohnungen und Erfolge.", "See your rewards and achievements here.",
     "Aquí ves tus recompensas y logros.", "Vois ici tes récompenses et succès.",
     "Qui vedi ricompense e obiettivi."},
    {"Bis zu vier Geräte bilden eine Band.", "Up to four devices form a band.",
     "Hasta cuatro dispositivos forman una banda.",
     "Jusqu'à quatre appareils forment un groupe.",
     "Fino a quattro dispositivi formano una band."},
    {"Lade neue Songpakete herunter.", "Download new song packs.",
     "Descarga nuevos paquetes de canciones.", "Télécharge de nouveaux packs de morceaux.",
     "Scarica nuovi pacchetti di canzoni."},
    {"Stelle Lautstärke, Neigung und Sprache ein.", "Set volumes, tilt and language.",
     "Ajusta volumen, inclinación e idioma.", "Règle volumes, inclinaison et langue.",
     "Imposta volume, inclinazione e lingua."},
};

// Reward descriptions, text 194 + 2r.
const Text5 kRewardDescriptions[6] = {
    {"Deine erste eigene Gitarre.", "Your very own guitar.", "Tu propia guitarra.",
     "Ta propre guitare.", "La tua chitarra."},
    {"Ein Bass mit tiefem Klang.", "A bass with a deep sound.", "Un bajo de sonido profundo.",
     "Une basse au son profond.", "Un basso dal suono profondo."},
    {"Ein glänzendes Schlagzeug.", "A shiny drum kit.", "Una batería brillante.",
     "Une batterie brillante.", "Una batteria lucente."},
    {"Ein Mikrofon für große Bühnen.", "A microphone for big stages.",
     "Un micrófono para grandes escenarios.", "Un micro pour les grandes scènes.",
     "Un microfono per grandi palchi."},
    {"Deine Band spielt auf einer neuen Bühne.", "Your band plays a new stage.",
     "Tu banda toca en un nuevo escenario.", "Ton groupe joue sur une nouvelle scène.",
     "La tua band suona su un nuovo palco."},
    {"Eine goldene Platte für die Wand.", "A gold record for the wall.",
     "Un disco de oro para la pared.", "Un disque d'or pour le mur.",
     "Un disco d'oro per la parete."},
};

// Achievement descriptions, text 21 + 2a.
const Text5 kAchievementDescriptions[22] = {
    {"Spiele deinen ersten Song.", "Play your first song.", "Toca tu primera canción.", "Joue ton premier morceau.", "Suona la tua prima canzone."},
    {"Hol fünf Sterne in einem Song.", "Get five stars on a song.", "Consigue cinco estrellas en una canción.", "Obtiens cinq étoiles sur un morceau.", "Ottieni cinque stelle in una canzone."},
    {"Spiele einen Song ohne Fehler.", "Play a song without a miss.", "Toca una canción sin fallos.", "Joue un morceau sans faute.", "Suona una canzone senza errori."},
    {"Triff 100 Töne in Folge.", "Hit 100 notes in a row.", "Acierta 100 notas seguidas.", "Réussis 100 notes d'affilée.", "Colpisci 100 note di fila."},
    {"Nutze Overdrive zehnmal.", "Use overdrive ten times.", "Usa el overdrive diez veces.", "Utilise l'overdrive dix fois.", "Usa l'overdrive dieci volte."},
    {"Meistere ein Solo.", "Master a solo.", "Domina un solo.", "Maîtrise un solo.", "Domina un assolo."},
    {"Bleib im Takt.", "Stay in time.", "Mantén el ritmo.", "Reste dans le temps.", "Resta a tempo."},
    {"Schaffe einen Song auf Gitarre.", "Pass a song on guitar.", "Supera una canción con guitarra.", "Réussis un morceau à la guitare.", "Supera una canzone alla chitarra."},
    {"Schaffe einen Song am Bass.", "Pass a song on bass.", "Supera una canción con bajo.", "Réussis un morceau à la basse.", "Supera una canzone al basso."},
    {"Schaffe einen Song am Schlagzeug.", "Pass a song on drums.", "Supera una canción con batería.", "Réussis un morceau à la batterie.", "Supera una canzone alla batteria."},
    {"Schaffe einen Song mit Gesang.", "Pass a song on vocals.", "Supera una canción con voz.", "Réussis un morceau au chant.", "Supera una canzone alla voce."},
    {"Spiele alle vier Instrumente.", "Play all four instruments.", "Toca los cuatro instrumentos.", "Joue des quatre instruments.", "Suona tutti e quattro gli strumenti."},
    {"Gewinne deine ersten Fans.", "Win your first fans.", "Gana tus primeros fans.", "Gagne tes premiers fans.", "Conquista i primi fan."},
    {"Sammle 1.000 Fans.", "Gather 1,000 fans.", "Reúne 1.000 fans.", "Réunis 1 000 fans.", "Raccogli 1.000 fan."},
    {"Sammle 10.000 Fans.", "Gather 10,000 fans.", "Reúne 10.000 fans.", "Réunis 10 000 fans.", "Raccogli 10.000 fan."},
    {"Sammle 100.000 Fans.", "Gather 100,000 fans.", "Reúne 100.000 fans.", "Réunis 100 000 fans.", "Raccogli 100.000 fan."},
    {"Spiele spät in der Nacht.", "Play late at night.", "Toca de madrugada.", "Joue tard dans la nuit.", "Suona a notte fonda."},
    {"Spiele einen Song mit Freunden.", "Play a song with friends.", "Toca una canción con amigos.", "Joue un morceau avec des amis.", "Suona una canzone con gli amici."},
    {"Spiele in einer Band vor Ort.", "Play in a local band.", "Toca en una banda local.", "Joue dans un groupe local.", "Suona in una band locale."},
    {"Rette ein Bandmitglied.", "Save a bandmate.", "Salva a un compañero.", "Sauve un membre du groupe.", "Salva un compagno di band."},
    {"Gewinnt als Band auf Schwer.", "Win as a band on hard.", "Ganad como banda en difícil.", "Gagnez en groupe en difficile.", "Vincete come band a difficile."},
    {"Spielt zu viert einen Song.", "Play a song as four.", "Tocad una canción entre cuatro.", "Jouez un morceau à quatre.", "Suonate una canzone in quattro."},
};

} // namespace

// Appends in a set order: the help title and body pairs interleaved, then the rewards, then the
// achievements, then the fixed list. It never removes or merges entries, so calling it twice adds
// every id a second time. Ids outside the ranges set here are left to other code. Examples are 115
// and the odd ids between the reward descriptions.
void AddSettingsScreenTexts(std::vector<std::pair<int, Text5>>& texts) {
    // Titles take the even ids and bodies the odd ids that follow them. For example, i = 0 gives
    // 86 and 87, i = 3 gives 92 and 93 for the quick play page, and i = 11 gives 108 and 109. The
    // run 86 to 109 is unbroken, and the fixed list starts right after it at 110.
    for (int i = 0; i < 12; ++i) {
        texts.emplace_back(86 + 2 * i, kHelpTitles[i]);
        texts.emplace_back(87 + 2 * i, kHelpBodies[i]);
    }
    // Only even ids are set: r = 0 gives 194 and r = 5 gives 204. The odd ids between them are not
    // written here. The bound 6 must match the array's length.
    for (int r = 0; r < 6; ++r) {
        texts.emplace_back(194 + 2 * r, kRewardDescriptions[r]);
    }
    // Achievements take the odd ids from 21 (a = 0) to 63 (a = 21), each id being 21 + 2a. The
    // bound 22 must not exceed the array's 22 entries, since the loop indexes the array directly.
    for (int a = 0; a < 22; ++a) {
        texts.emplace_back(21 + 2 * a, kAchievementDescriptions[a]);
    }
    // Ids here are grouped by screen rather than sorted, and their place in the output follows
    // this listing. None of them falls in the ranges the loops fill (odd 21 to 63, 86 to 109, even
    // 194 to 204), so no id appears twice. The spaces and full stops at the ends of 111, 113, 114
    // and 116 are part of the texts and are written exactly as they stand.
    const std::vector<std::pair<int, Text5>> mine = {
        {110, {"Über", "About", "Acerca de", "À propos", "Informazioni"}},
        {111, {"Version ", "Version ", "Versión ", "Version ", "Versione "}},
        {112, {"Mitwirkende", "Credits", "Créditos", "Crédits", "Riconoscimenti"}},
        {113, {"Tarnwick. ", "Tarnwick. ", "Tarnwick. ", "Tarnwick. ", "Tarnwick. "}},
        {114, {". Viel Spaß!", ". Have fun!", ". ¡Diviértete!", ". Amuse-toi bien !",
               ". Buon divertimento!"}},
        {116, {"Spiel und Musik: das Tarnwick-Team. ", "Game and music: the Tarnwick team. ",
               "Juego y música: el equipo de Tarnwick. ",
               "Jeu et musique : l'équipe Tarnwick. ",
               "Gioco e musica: il team di Tarnwick. "}},
        {117, {"Schrift: DejaVu.", "Font: DejaVu.", "Fuente: DejaVu.", "Police : DejaVu.",
               "Carattere: DejaVu."}},
        {176, {"Die Nutzungsstatistik ist aus. Es werden keine Daten gesendet.",
               "Usage statistics are off. No data is sent.",
               "Las estadísticas de uso están desactivadas. No se envían datos.",
               "Les statistiques d'utilisation sont désactivées. Aucune donnée n'est envoyée.",
               "Le statistiche d'uso sono disattivate. Nessun dato viene inviato."}},
        {177, {"Die Nutzungsstatistik ist an. Anonyme Spieldaten helfen uns, das Spiel zu "
               "verbessern.",
               "Usage statistics are on. Anonymous play data helps us improve the game.",
               "Las estadísticas de uso están activadas. Datos anónimos nos ayudan a mejorar.",
               "Les statistiques d'utilisation sont activées. Des données anonymes nous aident.",
               "Le statistiche d'uso sono attive. Dati anonimi ci aiutano a migliorare."}},
        {178, {"Einschalten", "Turn on", "Activar", "Activer", "Attiva"}},
        {179, {"Ausschalten", "Turn off", "Desactivar", "Désactiver", "Disattiva"}},
        {189, {"Mit dem Spielen stimmst du den Nutzungsbedingungen und der Datenschutzerklärung "
               "zu.",
               "By playing you accept the terms of use and the privacy policy.",
               "Al jugar aceptas las condiciones de uso y la política de privacidad.",
               "En jouant, tu acceptes les conditions d'utilisation et la politique de "
               "confidentialité.",
               "Giocando accetti i termini d'uso e l'informativa sulla privacy."}},
        {207, {"Noch nicht freigeschaltet.", "Not unlocked yet.", "Aún no desbloqueado.",
               "Pas encore débloqué.", "Non ancora sbloccato."}},
        // The statistics page's labels.
        {151, {"Lieblingsinstrument", "Favourite instrument", "Instrumento favorito",
               "Instrument préféré", "Strumento preferito"}},
        {152, {"Hingabe", "Obsession", "Obsesión", "Obsession", "Ossessione"}},
        {153, {"Tournee geschafft", "Tour completed", "Gira completada", "Tournée terminée",
               "Tour completato"}},
        {154, {"Fans", "Fans", "Fans", "Fans", "Fan"}},
        {155, {"Online-Fans", "Online fans", "Fans en línea", "Fans en ligne", "Fan online"}},
        {156, {"Übliche Stufe", "Usual difficulty", "Dificultad habitual", "Difficulté habituelle",
               "Difficoltà abituale"}},
        {157, {"Erfolge", "Achievements", "Logros", "Succès", "Obiettivi"}},
        {158, {"Längste Serien", "Longest streaks", "Rachas más largas", "Plus longues séries",
               "Serie più lunghe"}},
        {159, {"Bester Punktestand", "Best score", "Mejor puntuación", "Meilleur score",
               "Miglior punteggio"}},
        {160, {"Fortschritt", "Progression", "Progreso", "Progression", "Progressi"}},
        {170, {"Extras", "Extras", "Extras", "Bonus", "Extra"}},
        // The options rows.
        {163, {"Musik", "Music", "Música", "Musique", "Musica"}},
        {164, {"Effekte", "Sound Effects", "Efectos", "Effets", "Effetti"}},
        {165, {"Neigung", "Overdrive Tilt", "Inclinación", "Inclinaison",
               "Inclinazione"}},
        {166, {"Vibration", "Vibration", "Vibración", "Vibration", "Vibrazione"}},
        {167, {"Anmelden", "Log In", "Iniciar sesión", "Connexion", "Accedi"}},
        {168, {"Abmelden", "Log Out", "Cerrar sesión", "Déconnexion", "Esci"}},
        {169, {"Spiel zurücksetzen", "Reset Game", "Reiniciar juego", "Réinitialiser",
               "Azzera gioco"}},
        // Titles and captions of the language, tracking and terms packages.
        {180, {"Sprache", "Language", "Idioma", "Langue", "Lingua"}},
        {181, {"Nutzungsstatistik", "Usage Statistics", "Estadísticas de uso",
               "Statistiques d'usage", "Statistiche d'uso"}},
        {182, {"Rechtliches", "Legal", "Aviso legal", "Mentions légales", "Note legali"}},
        {183, {"Nutzungsbedingungen", "Terms of Use", "Condiciones de uso",
               "Conditions d'utilisation", "Termini d'uso"}},
        {184, {"Datenschutz", "Privacy Policy", "Privacidad", "Confidentialité", "Privacy"}},
        {185, {"Lizenz", "Licence", "Licencia", "Licence", "Licenza"}},
        {186, {"Sterne fehlen:", "Stars needed:", "Faltan estrellas:", "Étoiles requises :",
               "Stelle mancanti:"}},
        {187, {"Statistik", "Statistics", "Estadísticas", "Statistiques", "Statistiche"}},
        {188, {"Hilfe", "Help", "Ayuda", "Aide", "Aiuto"}},
        {190, {"Wische, um zu wählen", "Swipe to choose", "Desliza para elegir",
               "Glisse pour choisir", "Scorri per scegliere"}},
        {292, {"Städte", "Cities", "Ciudades", "Villes", "Città"}},
        {293, {"Auftritte", "Gigs", "Conciertos", "Concerts", "Concerti"}},
    };
    // The fixed pairs go after all the loop-made ones. The local vector is built anew on each
    // call, and insert copies its pairs into the caller's vector.
    texts.insert(texts.end(), mine.begin(), mine.end());
}
