// Package 0x80520083 (five languages): the menus' texts, by text number. The screens add
// their own texts here as they are built; numbers not listed are empty.

#include "content/Look.h"
#include "content/SettingsTexts.h"

using namespace bundle;

namespace {

// Achievement names, text 20 + 2a.
const Text5 kAchievements[22] = {
    {"Erster Auftritt", "First Gig", "Primer concierto", "Premier concert", "Primo concerto"},
    {"Fünf Sterne", "Five Stars", "Cinco estrellas", "Cinq étoiles", "Cinque stelle"},
    {"Ohne Fehler", "Flawless", "Sin fallos", "Sans faute", "Senza errori"},
    {"Lange Serie", "Long Streak", "Racha larga", "Longue série", "Serie lunga"},
    {"Overdrive-Profi", "Overdrive Pro", "Experto en overdrive", "Pro de l'overdrive",
     "Esperto di overdrive"},
    {"Solist", "Soloist", "Solista", "Soliste", "Solista"},
    {"Rhythmusgefühl", "In the Pocket", "Buen ritmo", "Dans le temps", "A tempo"},
    {"Saitenheld", "String Hero", "Héroe de cuerdas", "Héros des cordes", "Eroe delle corde"},
    {"Tiefe Töne", "Low End", "Tonos graves", "Les graves", "Note basse"},
    {"Trommelwirbel", "Drum Roll", "Redoble", "Roulement", "Rullo di tamburi"},
    {"Stimmgewaltig", "Big Voice", "Gran voz", "Grosse voix", "Gran voce"},
    {"Bandgeist", "Band Spirit", "Espíritu de banda", "Esprit de groupe", "Spirito di band"},
    {"Tourstart", "On the Road", "De gira", "En tournée", "In tour"},
    {"Stadtbekannt", "Local Hero", "Héroe local", "Héros local", "Eroe locale"},
    {"Weltstar", "World Star", "Estrella mundial", "Star mondiale", "Star mondiale"},
    {"Fanmagnet", "Fan Magnet", "Imán de fans", "Aimant à fans", "Calamita per fan"},
    {"Nachtschicht", "Night Owl", "Búho nocturno", "Oiseau de nuit", "Nottambulo"},
    {"Sammler", "Collector", "Coleccionista", "Collectionneur", "Collezionista"},
    {"Perfektionist", "Perfectionist", "Perfeccionista", "Perfectionniste", "Perfezionista"},
    {"Zugabe", "Encore", "Otra", "Rappel", "Bis"},
    {"Schwer bestanden", "Hard Won", "Victoria difícil", "Victoire difficile",
     "Vittoria sudata"},
    {"Legende", "Legend", "Leyenda", "Légende", "Leggenda"},
};

// Progression reward names, text 193 + 2r.
const Text5 kRewards[6] = {
    {"Neue Gitarre", "New Guitar", "Guitarra nueva", "Nouvelle guitare", "Chitarra nuova"},
    {"Neuer Bass", "New Bass", "Bajo nuevo", "Nouvelle basse", "Basso nuovo"},
    {"Neues Schlagzeug", "New Drum Kit", "Batería nueva", "Nouvelle batterie",
     "Batteria nuova"},
    {"Neues Mikrofon", "New Microphone", "Micrófono nuevo", "Nouveau micro",
     "Microfono nuovo"},
    {"Neue Bühne", "New Stage", "Escenario nuevo", "Nouvelle scène", "Palco nuovo"},
    {"Goldene Platte", "Gold Record", "Disco de oro", "Disque d'or", "Disco d'oro"},
};

// Each instrument's names in the same five languages as the other tables, in the order guitar,
// bass, drums, vocals; the loop at the end uses one index both to pick a name here and to pick the
// icon letter, so this order and that letter string must stay in step.
const Text5 kInstruments[4] = {
    {"Gitarre", "Guitar", "Guitarra", "Guitare", "Chitarra"},
    {"Bass", "Bass", "Bajo", "Basse", "Basso"},
    {"Schlagzeug", "Drums", "Batería", "Batterie", "Batteria"},
    {"Gesang", "Vocals", "Voz", "Chant", "Voce"},
};

} // namespace

// Gathers every text as a (number, five translations) pair in one vector and hands it to AddTexts.
// The written-out entries come first, then the loops, then the settings screen's texts. Numbers do
// not have to be in order: 220 comes before 213 and 297 before 234. The loops put each computed
// range into a gap the written-out numbers leave free.
TARNWICK_PACKAGE(menu_texts) {
    Description p("menu-texts", 0x80520083);
    p.DependsOn({0x804f8082});
    std::vector<std::pair<int, Text5>> texts = {
        {3, {"Unbekannt", "Unknown", "Desconocido", "Inconnu", "Sconosciuto"}},
        {64, {"Hafenstadt", "Harbour Town", "Ciudad Puerto", "Ville-Port", "Città Porto"}},
        {65, {"Nebelheim", "Mistvale", "Valle Niebla", "Val-Brume", "Valnebbia"}},
        {66, {"Eisenburg", "Ironfort", "Fuerte Hierro", "Fort-de-Fer", "Fortezza di Ferro"}},
        {67, {"Sonnenkap", "Sun Cape", "Cabo Sol", "Cap-Soleil", "Capo Sole"}},
        {68, {"Neonstadt", "Neon City", "Ciudad Neón", "Néon-Ville", "Città Neon"}},
        {77, {"https://tarnwick.example/", "https://tarnwick.example/", "https://tarnwick.example/",
              "https://tarnwick.example/", "https://tarnwick.example/"}},
        {78, {"Geheimer Song", "Mystery Song", "Canción misteriosa", "Morceau mystère",
              "Canzone misteriosa"}},
        // The main menu's modes.
        {4, {"Schnelles Spiel", "Quick Play", "Partida rápida", "Partie rapide", "Partita veloce"}},
        {5, {"Tour", "Tour", "Gira", "Tournée", "Tour"}},
        {6, {"Band vor Ort", "Local Band", "Banda local", "Groupe local", "Band locale"}},
        {7, {"Bestenlisten", "Leaderboards", "Clasificaciones", "Classements", "Classifiche"}},
        {8, {"Song-Shop", "Song Store", "Tienda de canciones", "Boutique", "Negozio di brani"}},
        {9, {"Optionen", "Options", "Opciones", "Options", "Opzioni"}},
        {10, {"Extras", "Extras", "Extras", "Bonus", "Extra"}},
        {11, {"Mehr Spiele", "More Games", "Más juegos", "Plus de jeux", "Altri giochi"}},
        // The song list's sort captions.
        {12, {"Nach Titel", "By Title", "Por título", "Par titre", "Per titolo"}},
        {13, {"Nach Stufe", "By Level", "Por nivel", "Par niveau", "Per livello"}},
        // The song list's difficulty levels 0 to 6.
        {122, {"Aufwärmen", "Warm-Up", "Calentamiento", "Échauffement", "Riscaldamento"}},
        {123, {"Einsteiger", "Beginner", "Principiante", "Débutant", "Principiante"}},
        {124, {"Leicht", "Easy", "Fácil", "Facile", "Facile"}},
        {125, {"Mittel", "Medium", "Media", "Moyen", "Medio"}},
        {126, {"Schwer", "Hard", "Difícil", "Difficile", "Difficile"}},
        {127, {"Experte", "Expert", "Experto", "Expert", "Esperto"}},
        {128, {"Legendär", "Legendary", "Legendario", "Légendaire", "Leggendario"}},
        {139, {"NEU", "NEW", "NUEVO", "NOUVEAU", "NUOVO"}},
        {208, {"Geschafft!", "Song Passed!", "¡Superada!", "Réussi !", "Superata!"}},
        {209, {"Durchgefallen", "Song Failed", "Fallida", "Échec", "Fallita"}},
        {210, {"Leicht", "Easy", "Fácil", "Facile", "Facile"}},
        {211, {"Mittel", "Medium", "Media", "Moyen", "Medio"}},
        {212, {"Schwer", "Hard", "Difícil", "Difficile", "Difficile"}},
        {220, {"Zurück nach ", "Back to ", "Volver a ", "Retour à ", "Torna a "}},
        {213, {"Längste Serie: [x.xxx]", "Longest streak: [x.xxx]", "Racha más larga: [x.xxx]",
               "Plus longue série : [x.xxx]", "Serie più lunga: [x.xxx]"}},
        {214, {" gespielt", " played", " tocado", " joué", " suonato"}},
        {215, {"+\u00af Fans", "+\u00af fans", "+\u00af fans", "+\u00af fans", "+\u00af fan"}},
        {270, {"Pause", "Paused", "Pausa", "Pause", "Pausa"}},
        {271, {"Weiterspielen", "Resume", "Continuar", "Reprendre", "Riprendi"}},
        {272, {"Neu starten", "Restart", "Reiniciar", "Recommencer", "Ricomincia"}},
        {273, {"Schwierigkeit ändern", "Change difficulty", "Cambiar dificultad",
               "Changer la difficulté", "Cambia difficoltà"}},
        {274, {"Song beenden", "Quit song", "Salir de la canción", "Quitter le morceau",
               "Esci dalla canzone"}},
        {275, {"Anderer Song", "Another song", "Otra canción", "Autre morceau", "Altra canzone"}},
        {276, {"Zurück ins Studio", "Back to the studio", "Volver al estudio", "Retour au studio",
               "Torna allo studio"}},
        {277, {"Songliste wird vorbereitet…", "Preparing the song list…",
               "Preparando la lista de canciones…", "Préparation de la liste des morceaux…",
               "Preparazione della lista delle canzoni…"}},
        {278, {"Wähle dein Instrument", "Choose your instrument", "Elige tu instrumento",
               "Choisis ton instrument", "Scegli lo strumento"}},
        {279, {"Weiter", "Continue", "Continuar", "Continuer", "Continua"}},
        {280, {"Punkte senden", "Post score", "Enviar puntuación", "Envoyer le score",
               "Invia punteggio"}},
        {281, {"Nochmal spielen", "Play again", "Jugar otra vez", "Rejouer", "Gioca ancora"}},
        {282, {"Wird geladen", "Loading", "Cargando", "Chargement", "Caricamento"}},
        {283, {"Hauptmenü", "Main menu", "Menú principal", "Menu principal", "Menu principale"}},
        {297, {"Bestenliste", "Leaderboard", "Clasificación", "Classement", "Classifica"}},
        {234, {"X Song", "X song", "X canción", "X morceau", "X canzone"}},
        {235, {"X Songs", "X songs", "X canciones", "X morceaux", "X canzoni"}},
        // The local band's screens.
        {236, {"Einer Band beitreten", "Join a band", "Unirse a una banda", "Rejoindre un groupe",
               "Unisciti a una band"}},
        {237, {"Eine Band gründen", "Start a band", "Crear una banda", "Fonder un groupe",
               "Fonda una band"}},
        {238, {"Bands in der Nähe", "Bands nearby", "Bandas cercanas", "Groupes à proximité",
               "Band vicine"}},
        {239, {"Suche", "Searching", "Buscando", "Recherche", "Ricerca"}},
        {240, {"Deine Band", "Your band", "Tu banda", "Ton groupe", "La tua band"}},
        {241, {"Warte auf Mitspieler", "Waiting for players", "Esperando jugadores",
               "En attente de joueurs", "In attesa di giocatori"}},
        {242, {"Die Band hat es geschafft!", "The band passed!", "¡La banda lo logró!",
               "Le groupe a réussi !", "La band ce l'ha fatta!"}},
        {243, {"Die Band ist durchgefallen", "The band failed", "La banda falló",
               "Le groupe a échoué", "La band ha fallito"}},
        {249, {"Neuling", "Newcomer", "Novato", "Débutant", "Esordiente"}},
        {250, {"Fan", "Fan", "Aficionado", "Fan", "Appassionato"}},
        {251, {"Kenner", "Devotee", "Devoto", "Passionné", "Devoto"}},
        {252, {"Besessen", "Obsessed", "Obsesionado", "Obsédé", "Ossessionato"}},
        {253, {"Legende", "Legend", "Leyenda", "Légende", "Leggenda"}},
        {305, {"Ich rocke [Song Name]!", "I'm rocking [Song Name]!", "¡Estoy tocando [Song Name]!",
               "Je joue [Song Name] !", "Sto suonando [Song Name]!"}},
        {306, {"Spiel mit mir!", "Come and play!", "¡Ven a tocar!", "Viens jouer !",
               "Vieni a suonare!"}},
        {307, {"[x,xxx,xxx] Punkte auf [Instrument] in [Song Name] von [Band Name] [Instrument Icon]",
               "[x,xxx,xxx] points on [Instrument] in [Song Name] by [Band Name] [Instrument Icon]",
               "[x,xxx,xxx] puntos con [Instrument] en [Song Name] de [Band Name] [Instrument Icon]",
               "[x,xxx,xxx] points à la [Instrument] sur [Song Name] de [Band Name] [Instrument Icon]",
               "[x,xxx,xxx] punti con [Instrument] in [Song Name] dei [Band Name] [Instrument Icon]"}},
        {308, {"Lust auf eine Runde Musik? Komm in meine Band!",
               "Up for some music? Join my band!", "¿Te apetece tocar? ¡Únete a mi banda!",
               "Envie de jouer ? Rejoins mon groupe !", "Ti va di suonare? Entra nella mia band!"}},
        {313, {"Tippe die Spur, wenn ein Ton die Linie erreicht.",
               "Tap the lane as a note reaches the line.",
               "Toca el carril cuando la nota llegue a la línea.",
               "Touche la piste quand la note atteint la ligne.",
               "Tocca la corsia quando la nota raggiunge la linea."}},
        {314, {"Wähle eine Stadt und spiele ihre Auftritte.", "Pick a city and play its gigs.",
               "Elige una ciudad y toca sus conciertos.", "Choisis une ville et joue ses concerts.",
               "Scegli una città e suona i suoi concerti."}},
        {315, {"Hier findest du deine Nachrichten.", "Your messages are here.",
               "Aquí están tus mensajes.", "Tes messages sont ici.", "Qui trovi i tuoi messaggi."}},
        {316, {"Spielt zusammen auf mehreren Geräten.", "Play together on several devices.",
               "Tocad juntos en varios dispositivos.", "Jouez ensemble sur plusieurs appareils.",
               "Suonate insieme su più dispositivi."}},
        {317, {"Wähle ein Spiel, dem du beitreten willst.", "Choose a game to join.",
               "Elige una partida a la que unirte.", "Choisis une partie à rejoindre.",
               "Scegli una partita a cui unirti."}},
        {318, {"Warte, bis alle bereit sind.", "Wait until everyone is ready.",
               "Espera a que todos estén listos.", "Attends que tout le monde soit prêt.",
               "Aspetta che tutti siano pronti."}},
        {319, {"Der Gastgeber wählt den Song.", "The host picks the song.",
               "El anfitrión elige la canción.", "L'hôte choisit le morceau.",
               "L'host sceglie la canzone."}},
        {320, {"Wähle dein Instrument und deinen Schwierigkeitsgrad.",
               "Choose your instrument and difficulty.", "Elige tu instrumento y dificultad.",
               "Choisis ton instrument et ta difficulté.", "Scegli strumento e difficoltà."}},
        {321, {"Sammle Sterne, um neue Auftritte freizuspielen.", "Earn stars to unlock new gigs.",
               "Gana estrellas para desbloquear conciertos.",
               "Gagne des étoiles pour débloquer des concerts.",
               "Guadagna stelle per sbloccare concerti."}},
        {322, {"Mehr Sterne bringen mehr Fans.", "More stars bring more fans.",
               "Más estrellas traen más fans.", "Plus d'étoiles, plus de fans.",
               "Più stelle portano più fan."}},
        {323, {"Schwerere Stufen geben mehr Sterne.", "Harder levels give more stars.",
               "Los niveles difíciles dan más estrellas.",
               "Les niveaux difficiles donnent plus d'étoiles.",
               "I livelli difficili danno più stelle."}},
        {324, {"Fünf Sterne für einen perfekten Song.", "Five stars for a perfect song.",
               "Cinco estrellas por una canción perfecta.", "Cinq étoiles pour un morceau parfait.",
               "Cinque stelle per una canzone perfetta."}},
        {325, {"Deine Sterne erscheinen im Studio.", "Your stars show in the studio.",
               "Tus estrellas se ven en el estudio.", "Tes étoiles s'affichent au studio.",
               "Le tue stelle appaiono nello studio."}},
        {326, {"Neuer Auftritt in", "New gig in", "Nuevo concierto en", "Nouveau concert à",
               "Nuovo concerto a"}},
        {327, {"Neue Stadt:", "New city:", "Nueva ciudad:", "Nouvelle ville :", "Nuova città:"}},
        {328, {"Erfolg:", "Achievement:", "Logro:", "Succès :", "Obiettivo:"}},
        {329, {"Belohnung:", "Reward:", "Recompensa:", "Récompense :", "Ricompensa:"}},
    };
    // Each achievement takes every second number. For example, a = 0 gives 20, a = 1 gives 22, and
    // a = 21 gives 62. So the 22 names fill the even numbers 20 to 62 and stop just below the
    // first town name at 64; the odd numbers in between are left out here.
    for (int a = 0; a < 22; ++a) {
        // The pair is built in place from the computed number and a copy of the achievement's
        // Text5.
        texts.emplace_back(20 + 2 * a, kAchievements[a]);
    }
    // Rewards also take every second number, here on the odd side. For example, r = 0 gives 193
    // and r = 5 gives 203, so the six names stay below the first result text at 208.
    for (int r = 0; r < 6; ++r) {
        texts.emplace_back(193 + 2 * r, kRewards[r]);
    }
    // One pass per instrument, i = 0 to 3. Each pass adds four texts: the icon letter under two
    // numbers and the name under two numbers. That makes sixteen texts in four blocks of four
    // consecutive numbers.
    for (int i = 0; i < 4; ++i) {
        // Instrument icon texts (drawn with the icon glyphs of the icon font) and names.
        const std::string icon(1, "gbdv"[i]);
        // The icon letter is the same in every language. It goes to 118 to 121, just below the
        // first difficulty level at 122.
        texts.emplace_back(118 + i, Text5{icon, icon, icon, icon, icon});
        // The same letter is added again at 309 to 312, between the invitation texts at 308 and
        // the help lines that start at 313.
        texts.emplace_back(309 + i, Text5{icon, icon, icon, icon, icon});
        // Instrument names at 171 to 174. For example, i = 2 puts the drums entry at 173.
        texts.emplace_back(171 + i, kInstruments[i]);
        // The names again at 245 to 248. The block ends right before the first fan level at 249
        // and starts after the band-failed text at 243.
        texts.emplace_back(245 + i, kInstruments[i]);
    }
    // The settings screen appends its own entries to the same vector. This call must come before
    // AddTexts, or its texts would not be written into the package.
    AddSettingsScreenTexts(texts);
    // All gathered pairs go into the package in one call. The 330 is one more than the highest
    // number listed in this file (329, "Reward:").
    AddTexts(p, 330, texts);
    return p;
}
