// The writing screen's chunk as the shell loads it: the screen, and the warm-up of its editor.
export { SessionScreen } from './SessionScreen';
export { warmEditorCode } from './RichTextEditor';
