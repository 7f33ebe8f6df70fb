/*
 * Maps fourteen keyboard commands onto the metronome panel through a JUCE
 * ApplicationCommandManager. The constructor registers this object as the manager's only command
 * target, and listenToKeysOf attaches the manager's key mappings to one window at a time.
 * getCommandInfo gives each command its name, category and default keys. perform routes an invoked
 * command to the panel's press methods or to its controller, and describeKeys reads the mappings
 * back as one text line per command.
 */
#include "KeyboardCommands.h"
#include "panel/MetronomeComponent.h"

KeyboardCommands::KeyboardCommands (MetronomeComponent& p)
    : panel (p)
{
    // Registering calls getAllCommands and getCommandInfo, so the default keypresses added there
    // become the manager's key mappings. With getNextCommandTarget returning null, this first
    // target is the only one asked to perform.
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
}

KeyboardCommands::~KeyboardCommands()
{
    // Detaches the key listener from the window still listened to, so that window keeps no
    // listener pointing into this object's command manager once it is gone.
    listenToKeysOf (nullptr);
}

void KeyboardCommands::listenToKeysOf (juce::Component* window)
{
    // Listening to the same window again would add the listener twice; returning early keeps a
    // single one. Passing null when nothing is listened to also ends here.
    if (window == keyWindow.getComponent())
        return;

    // The SafePointer is null if the old window was deleted, and then there is no listener left to
    // remove.
    if (auto* old = keyWindow.getComponent())
        old->removeKeyListener (commandManager.getKeyMappings());

    keyWindow = window;

    if (window != nullptr)
        window->addKeyListener (commandManager.getKeyMappings());
}

void KeyboardCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // This order is also the order in which describeKeys lists the commands.
    commands.addArray ({ startStop, tap, tempoUp, tempoDown, tempoUpTen, tempoDownTen, mute, accent, listen,
                         nextSection, previousSection, songStart, nextSong, previousSong });
}

void KeyboardCommands::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    using Key = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;

    switch (command)
    {
        case startStop:
            info.setInfo (TRANS ("Start / stop"), TRANS ("Starts and stops the clicks"), "Transport", 0);
            info.addDefaultKeypress (Key::spaceKey, 0);
            break;
        case tap:
            info.setInfo (TRANS ("Tap"), TRANS ("Taps the tempo"), "Tempo", 0);
            info.addDefaultKeypress ('t', 0);
            break;
        case tempoUp:
            info.setInfo (TRANS ("Tempo +1"), TRANS ("Raises the tempo by 1 BPM"), "Tempo", 0);
            info.addDefaultKeypress (Key::upKey, 0);
            break;
        case tempoDown:
            info.setInfo (TRANS ("Tempo -1"), TRANS ("Lowers the tempo by 1 BPM"), "Tempo", 0);
            info.addDefaultKeypress (Key::downKey, 0);
            break;
        case tempoUpTen:
            info.setInfo (TRANS ("Tempo +10"), TRANS ("Raises the tempo by 10 BPM"), "Tempo", 0);
            // The ten-step commands each get two default keys, so describeKeys lists both for
            // them, joined by a comma.
            info.addDefaultKeypress (Key::upKey, shift);
            info.addDefaultKeypress (Key::pageUpKey, 0);
            break;
        case tempoDownTen:
            info.setInfo (TRANS ("Tempo -10"), TRANS ("Lowers the tempo by 10 BPM"), "Tempo", 0);
            info.addDefaultKeypress (Key::downKey, shift);
            info.addDefaultKeypress (Key::pageDownKey, 0);
            break;
        case mute:
            info.setInfo (TRANS ("Mute"), TRANS ("Mutes and unmutes the clicks"), "Sound", 0);
            info.addDefaultKeypress ('m', 0);
            break;
        case accent:
            info.setInfo (TRANS ("Accent"), TRANS ("Accents the downbeat, or stops accenting it"), "Sound", 0);
            info.addDefaultKeypress ('a', 0);
            break;
        case listen:
            info.setInfo (TRANS ("Listen"), TRANS ("Follows the tempo of the input, or stops following it"), "Tempo", 0);
            info.addDefaultKeypress ('l', 0);
            break;
        case nextSection:
            info.setInfo (TRANS ("Next section"), TRANS ("Goes to the song's next section at the next bar line"), "Song", 0);
            info.addDefaultKeypress (Key::rightKey, 0);
            break;
        case previousSection:
            info.setInfo (TRANS ("Previous section"), TRANS ("Goes to the song's previous section at the next bar line"), "Song", 0);
            info.addDefaultKeypress (Key::leftKey, 0);
            break;
        case songStart:
            info.setInfo (TRANS ("Song start"), TRANS ("Goes to the song's first bar at the next bar line"), "Song", 0);
            info.addDefaultKeypress (Key::homeKey, 0);
            break;
        case nextSong:
            info.setInfo (TRANS ("Next song"), TRANS ("Chooses the set's next song"), "Song", 0);
            // Right and Left are shared: plain for sections, with Ctrl for songs, so the two pairs
            // never collide.
            info.addDefaultKeypress (Key::rightKey, juce::ModifierKeys::ctrlModifier);
            break;
        case previousSong:
            info.setInfo (TRANS ("Previous song"), TRANS ("Chooses the set's previous song"), "Song", 0);
            info.addDefaultKeypress (Key::leftKey, juce::ModifierKeys::ctrlModifier);
            break;
        // An ID not listed in getAllCommands leaves info untouched.
        default:
            break;
    }
}

bool KeyboardCommands::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        // Each case returns true to tell the manager the command was handled; the tempo steps go
        // through nudgeTempo with a signed amount in BPM.
        case startStop:     panel.pressStart();         return true;
        case tap:           panel.pressTap();           return true;
        case tempoUp:       panel.nudgeTempo (1.0f);    return true;
        case tempoDown:     panel.nudgeTempo (-1.0f);   return true;
        case tempoUpTen:    panel.nudgeTempo (10.0f);   return true;
        case tempoDownTen:  panel.nudgeTempo (-10.0f);  return true;
        case mute:          panel.pressMute();          return true;
        case accent:        panel.pressAccent();        return true;
        case listen:        panel.pressListen();        return true;
        case nextSection:       panel.getController().nextSection();        return true;
        case previousSection:   panel.getController().previousSection();    return true;
        case songStart:         panel.getController().songStart();          return true;
        case nextSong:          panel.getController().nextSong();           return true;
        case previousSong:      panel.getController().previousSong();       return true;
        // False for any ID not in getAllCommands, so the manager treats it as not performed.
        default:            return false;
    }
}

// Lines are built from the manager's current mappings rather than from the defaults, so a
// reassigned key shows here as it now is.
juce::String KeyboardCommands::describeKeys()
{
    juce::StringArray lines;
    juce::Array<juce::CommandID> commands;
    getAllCommands (commands);

    for (const auto command : commands)
    {
        juce::StringArray keys;
        for (const auto& key : commandManager.getKeyMappings()->getKeyPressesAssignedToCommand (command))
            keys.add (key.getTextDescriptionWithIcons());

        // For tempoUpTen this gives its two keys' descriptions joined by ", ", then two spaces and
        // "Tempo +10"; a command with no keys gives a line that starts with the two spaces.
        lines.add (keys.joinIntoString (", ") + "  " + commandManager.getNameOfCommand (command));
    }

    return lines.joinIntoString ("\n");
}
