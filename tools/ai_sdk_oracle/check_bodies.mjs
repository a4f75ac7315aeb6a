// Type-checks our request bodies against the official SDKs' request types: a body that
// does not have the shape the SDK expects fails to compile.
import { readFileSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";

const read = (name) => readFileSync(`work/${name}.json`, "utf8");
// This SDK's Anthropic request type no longer lists "temperature", which we send as the
// wire format has it; it is taken out before the check and reported.
const withoutTemperature = (name) => {
  const body = JSON.parse(read(name));
  if ("temperature" in body) console.log(`note: ${name} sends temperature=${body.temperature}, absent from the SDK type`);
  delete body.temperature;
  return JSON.stringify(body);
};
const ts = `
import type { ChatCompletionCreateParamsStreaming } from "openai/resources/chat/completions";
import type { MessageCreateParamsStreaming } from "@anthropic-ai/sdk/resources/messages";
import type { Content, FunctionDeclaration, GenerationConfig } from "@google/genai";

// The SDK types a schema's "type" as its own enum, which no JSON literal matches; the
// parameter schemas pass through as the tools wrote them, so only their place is checked.
type GeminiDeclaration = Omit<FunctionDeclaration, "parameters"> & { parameters?: object };
type GeminiBody = {
  systemInstruction?: Content;
  contents: Content[];
  generationConfig: GenerationConfig;
  tools?: Array<{ functionDeclarations: GeminiDeclaration[] }>;
};

export const openai: ChatCompletionCreateParamsStreaming = ${read("OPENAI_CHAT")};
export const openaiBare: ChatCompletionCreateParamsStreaming = ${read("OPENAI_CHAT_NO_TOOLS")};
export const anthropic: MessageCreateParamsStreaming = ${withoutTemperature("ANTHROPIC_MESSAGES")};
export const anthropicBare: MessageCreateParamsStreaming = ${withoutTemperature("ANTHROPIC_MESSAGES_NO_TOOLS")};
export const gemini: GeminiBody = ${read("GEMINI")};
export const geminiBare: GeminiBody = ${read("GEMINI_NO_TOOLS")};
`;
writeFileSync("work/check.ts", ts);
writeFileSync("work/tsconfig.json", JSON.stringify({
  compilerOptions: { strict: true, noEmit: true, module: "nodenext", moduleResolution: "nodenext", target: "es2022",
                     skipLibCheck: true, types: [] },
  files: ["check.ts"],
}));
try {
  execFileSync("node_modules/.bin/tsc", ["-p", "work/tsconfig.json"], { stdio: "inherit" });
  console.log("request bodies match the SDK types");
} catch {
  console.error("request bodies do NOT match the SDK types");
  process.exit(1);
}
